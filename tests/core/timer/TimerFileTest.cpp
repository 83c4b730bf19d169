// SPDX-License-Identifier: GPL-3.0-or-later
// The timer file as "zecon-cli timer put" reads it and "timer get" writes it:
// line ends, byte order marks, the refusal's line, and the round trip.
#include <gtest/gtest.h>

#include "core/text/Cp932.h"
#include "core/timer/TimerFile.h"
#include "core/timer/TimerLine.h"

namespace zecon {
namespace {

// Turns the UTF-8 literals of a case into CP932, the encoding in which ReadTimerFile hands its
// lines back, so the vectors can be compared byte for byte.
std::vector<std::string> Cp932Lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* line : utf8) lines.push_back(Sjis(line));
  return lines;
}

// LF, CRLF and a last line with no end all give the same lines. Empty lines are dropped, and a
// file with nothing but a mark is accepted with no lines, as an empty one is.
TEST(ReadTimerFile, TakesTheLinesWhateverTheirEndsAndMarks) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF", "07:30 10ROM 毎日\n08:00 11RAM 当日\n", Cp932Lines({"07:30 10ROM 毎日", "08:00 11RAM 当日"})},
      {"CRLF and no end", "07:30 10ROM 毎日\r\n08:00 11RAM 当日", Cp932Lines({"07:30 10ROM 毎日", "08:00 11RAM 当日"})},
      {"empty lines", "\n\r\n07:30 10ROM 毎日\n\n", Cp932Lines({"07:30 10ROM 毎日"})},
      {"UTF-8 mark", "\xEF\xBB\xBF" "07:30 10ROM 毎日\r\n", Cp932Lines({"07:30 10ROM 毎日"})},
      {"only a mark", "\xEF\xBB\xBF", {}},
      {"empty", "", {}},
      // A Windows editor's file: the unit's own bytes, taken as they stand.
      {"CP932", Sjis("07:30 10ROM 毎日\r\n23:59 05RAM 月～金\r\n"), Cp932Lines({"07:30 10ROM 毎日", "23:59 05RAM 月～金"})},
      {"CP932, one line", Sjis("00:00 99RAM 毎週土曜\n"), Cp932Lines({"00:00 99RAM 毎週土曜"})},
  };
  for (const Case& c : cases) {
    const TTimerFile file = ReadTimerFile(c.bytes);
    // The streamed part runs only when the expectation fails, so Refusal is dereferenced only
    // where it holds a value.
    EXPECT_FALSE(file.Refusal) << c.name << ": " << SjisToUtf8(file.Refusal->Message);
    EXPECT_EQ(file.Lines, c.lines) << c.name;
  }
}

TEST(ReadTimerFile, RefusesWithTheLineAtFaultAndKeepsNoLines) {
  std::string sixtyOne;
  // Each of the 61 lines is valid by itself, so only their number, one over the limit of 60, can
  // cause the refusal.
  for (int i = 0; i < 61; ++i) sixtyOne += "07:30 10ROM 毎日\n";
  struct Case {
    const char* name;
    // The UTF-16 cases pass their length of 6, since a string built from the literal alone would
    // end at its first NUL.
    std::string bytes;
    int line;
    const char* message;
  } cases[] = {
      {"bad time after an empty line", "07:30 10ROM 毎日\n\n24:00 11ROM 毎日\n", 3, "時間の入力に誤りがあります"},
      {"neither UTF-8 nor CP932", "07:30 10ROM 毎日\n07:30 10ROM \x81\x20\n", 2, "UTF-8 のテキストではありません"},
      // Not UTF-8 as a whole, so CP932: the UTF-8 line reads as other characters.
      {"UTF-8 and CP932 lines mixed", "07:30 10ROM 毎日\n07:30 10ROM " + Sjis("毎日") + "\n", 1,
       "曜日の指定に誤りがあります"},
      {"a character CP932 lacks", "07:30 10ROM 毎日😀\n", 1, "UTF-8 のテキストではありません"},
      {"a second UTF-8 mark", "\xEF\xBB\xBF\xEF\xBB\xBF" "07:30 10ROM 毎日\n", 1, "UTF-8 のテキストではありません"},
      {"two CRs", "07:30 10ROM 毎日\r\r\n", 1, "曜日の指定に誤りがあります"},
      {"UTF-16 little-endian", std::string("\xFF\xFE" "0\0" "7\0", 6), 0, "UTF-16 のテキストです。UTF-8 で保存して下さい"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0" "0\0" "7", 6), 0, "UTF-16 のテキストです。UTF-8 で保存して下さい"},
      {"sixty-one lines", sixtyOne, 0, "登録できるのは６０個迄です"},
  };
  for (const Case& c : cases) {
    const TTimerFile file = ReadTimerFile(c.bytes);
    // Must be an ASSERT: the checks below dereference Refusal.
    ASSERT_TRUE(file.Refusal) << c.name;
    EXPECT_EQ(file.Refusal->Line, c.line) << c.name;
    EXPECT_EQ(SjisToUtf8(file.Refusal->Message), c.message) << c.name;
    EXPECT_TRUE(file.Lines.empty()) << c.name;
  }
}

TEST(ReadTimerFile, AFileThatIsBothUtf8AndCp932IsUtf8) {
  // The UTF-8 bytes of these day words happen to be CP932 pairs too.
  const std::string bytes = "07:30 10ROM 毎日\n08:00 11RAM 当日\n";
  // Both preconditions are needed: if the bytes were valid in one encoding only, the result would
  // not show which one is preferred.
  ASSERT_TRUE(IsCp932(bytes));
  ASSERT_TRUE(IsUtf8(bytes));
  const TTimerFile file = ReadTimerFile(bytes);
  ASSERT_FALSE(file.Refusal);
  EXPECT_EQ(file.Lines, Cp932Lines({"07:30 10ROM 毎日", "08:00 11RAM 当日"}));
}

TEST(TimerFileText, IsReadBackToTheSameLines) {
  std::vector<std::string> lines = Cp932Lines({"07:30 10ROM 毎週日曜", "00:00 99RAM 当日", "23:59 05RAM 月～金"});
  // The 3 lines above and these 57 make 60, so the round trip also shows that a list filled
  // exactly to the limit is accepted.
  for (int i = 0; i < 57; ++i) lines.push_back("12:00 01ROM " + Sjis("毎日"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTimerLineLimit));
  const TTimerFile file = ReadTimerFile(TimerFileText(lines));
  EXPECT_FALSE(file.Refusal);
  EXPECT_EQ(file.Lines, lines);
  // An empty list gives no bytes at all, neither a mark nor a line end.
  EXPECT_EQ(TimerFileText({}), "");
}

}  // namespace
}  // namespace zecon
