// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the information reply: PickWords, the device fields and the timer lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/device/InfoReply.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

struct PickCase {
  const char* text;
  int skip, take;
  const char* expected;
};

TEST(PickWords, SkipsAndTakesSpaceSeparatedWords) {
  const PickCase cases[] = {
      {"one two three", 0, 2, "one two"},
      {"one two three", 1, 1, "two"},
      {"one   two  three", 2, 1, "three"},
      {"one two", 0, 0, ""},
      {"one two", 5, 1, ""},                   // runs out: empty, never past the NUL
      {"ATE 1996/05/12 X", 1, 1, "1996/05/12"},
      {"word\r\nnext", 0, 1, "word"},          // a taken word ends at CR
      {"A\r\nB C", 1, 1, "C"},                 // while skipping, CR and LF are word characters
      {"a b\nc d", 1, 1, "b\nc"},              // a line feed never ends a word
      {"a\rb", 0, 2, "a"},                     // CR stops the first word; no spaces follow
      {"", 1, 1, ""},
  };
  for (const PickCase& c : cases) {
    EXPECT_EQ(PickWords(c.text, c.skip, c.take), c.expected)
        << '"' << c.text << "\" skip " << c.skip << " take " << c.take;
  }
}

TEST(PickWords, ResultIsCutAt255Bytes) {
  std::string longWord(1000, 'x');
  EXPECT_EQ(PickWords(longWord.c_str(), 0, 1).size(), 255u);
  std::string manyWords;
  for (int i = 0; i < 400; ++i) manyWords += "ab ";
  EXPECT_EQ(PickWords(manyWords.c_str(), 0, 400).size(), 255u);
}

std::string Lines(std::vector<std::string> lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

TEST(DeviceFields, ReadsEachKeywordsWord) {
  std::string reply = Lines({"DATE 1996/05/12 X 21:05:33", "RATIO +5", "RING X 08", "WAIT 0.5",
                             "ADJUST TIME X -1.5SEC"});
  TDeviceFields f = ParseDeviceFields(reply.c_str());
  EXPECT_EQ(f.Date, "1996/05/12");
  EXPECT_EQ(f.Time, "21:05:33");
  EXPECT_EQ(f.Ratio, "5");
  EXPECT_EQ(f.AnswerTime, "08");
  EXPECT_EQ(f.SendWait, "0.5");
  EXPECT_EQ(f.TimeAdjust, "-1.5");
  EXPECT_FALSE(f.Password.has_value());
}

TEST(DeviceFields, MissingValuesGiveWhatPickWordsFinds) {
  // Line ends do not stop the skipping: a word of a later line is taken.
  TDeviceFields f = ParseDeviceFields("WAIT\r\nRATIO +5\r\nPASSWORD\r\n");
  EXPECT_EQ(f.SendWait, "+5");
  EXPECT_EQ(f.Ratio, "5");
  EXPECT_EQ(f.Password, "");  // nothing after PASSWORD
  f = ParseDeviceFields("RATIO 7\r\nADJUST TIME = +1\r\n");
  EXPECT_EQ(f.Ratio, "");      // a one-character word has no second character
  EXPECT_EQ(f.TimeAdjust, "+1");  // shorter than four characters: taken whole
}

TEST(DeviceFields, KeywordsBeyondTheFirst255CharactersAreNotFound) {
  std::string reply = std::string(252, '.') + "DATE 1996/05/12 X 21:05:33\r\n";
  EXPECT_FALSE(ParseDeviceFields(reply.c_str()).Date.has_value());  // would end at character 256
  reply = std::string(251, '.') + "WAIT 0.5\r\n";  // "WAIT" ends at character 255
  EXPECT_EQ(ParseDeviceFields(reply.c_str()).SendWait, "0.5");
  // Values may run past the search text.
  reply = std::string(240, '.') + "PASSWORD " + std::string(20, ' ') + "4321\r\n";
  EXPECT_EQ(ParseDeviceFields(reply.c_str()).Password, "4321");
}

TEST(CheckInfoReply, AReplyWithNoKeywordIsUsedForNothingAndACutOneNotForTheTimerList) {
  const std::string unreadable = Sjis("受信した情報に設定値もタイマーデータもありません");
  const std::string cutFields = Sjis("受信した情報が3000バイトを超えたため、以降を切り捨てました");
  const std::string cutTimer = Sjis("受信した情報が3000バイトを超えたため、タイマーデータは読み込みませんでした");
  const std::string noise = "\x8f\x02\xff\x1b[2J random bytes, no keyword";
  const std::string lateKeyword = std::string(300, '.') + "DATE 1996/05/12";
  const std::string keywordAcrossTheLimit = std::string(252, '.') + "TIMER";
  const struct {
    const char* name;
    std::string reply;
    bool cut, forTimerList;
    bool usable;
    std::string message;
  } cases[] = {
      {"settings", "DATE 1996/05/12 X 21:05:33\r\n", false, false, true, ""},
      {"settings for the timer list: it is emptied", "WAIT 0.5\r\n", false, true, true, ""},
      {"timer alone for the device page", "TIMER\r\n", false, false, true, ""},
      {"every keyword counts", "PASSWORD 1234", false, false, true, ""},
      {"two-word keyword", "ADJUST TIME X +0.5", false, true, true, ""},
      {"noise", noise, false, false, false, unreadable},
      {"noise for the timer list", noise, false, true, false, unreadable},
      {"keyword past the search text", lateKeyword, false, false, false, unreadable},
      {"keyword across the end of the search text", keywordAcrossTheLimit, false, true, false, unreadable},
      {"cut, for the device page", "DATE 1996/05/12", true, false, true, cutFields},
      {"cut, for the timer list", "TIMER\r\nDAILY 06:00 02RAM", true, true, false, cutTimer},
      {"cut noise", noise, true, false, false, unreadable},
      {"empty", "", false, false, false, unreadable},
  };
  for (const auto& c : cases) {
    const TInfoReplyCheck check = CheckInfoReply(c.reply.c_str(), c.cut, c.forTimerList);
    EXPECT_EQ(check.Usable, c.usable) << c.name;
    EXPECT_EQ(check.Message, c.message) << c.name;
  }
}

TEST(TimerLines, SortedByTimeWithEqualTimesInReplyOrder) {
  std::string reply = Lines({"TIMER", "R SUN 07:30 10ROM", "DAILY 06:00 02RAM", "ToFRI 07:30 11ROM"});
  std::vector<std::string> expected = {Sjis("06:00 02RAM 毎日"), Sjis("07:30 10ROM 毎週日曜"),
                                       Sjis("07:30 11ROM 月～金")};
  EXPECT_EQ(ParseTimerLines(reply.c_str()), expected);
}

TEST(TimerLines, DayFieldRules) {
  struct Case {
    const char* field;
    const char* word;
  } cases[] = {
      {"  WED", "水曜"}, {"R WED", "毎週水曜"}, {"     ", "当日"}, {"daily", "毎日"},
      {"  wed", "当日"}, {"ToTHU", "月～木"},   {"tosat", "月～土"}, {"R SAT", "毎週土曜"},
      {"  MON", "月曜"}, {"  TUE", "火曜"},     {"  THU", "木曜"}, {"  FRI", "金曜"},
      {"  SUN", "日曜"}, {"DAILY", "毎日"},     {"ToFRI", "月～金"}, {"R MON", "毎週月曜"},
  };
  for (const Case& c : cases) {
    std::string reply = "TIMER\r\n" + std::string(c.field) + " 12:00 01ROM\r\n";
    std::vector<std::string> lines = ParseTimerLines(reply.c_str());
    ASSERT_EQ(lines.size(), 1u) << c.field;
    EXPECT_EQ(SjisToUtf8(lines[0]), std::string("12:00 01ROM ") + c.word) << c.field;
  }
}

// The day word (CP932) of the one timer line a reply holding `entry` after
// "TIMER" gives: the entry has its colon at its 9th character, so that its
// day field is its first five.
std::string DayWordIn(const std::string& entry) {
  if (entry.find(':') != 8) return "no day field in " + entry;
  const std::string reply = "TIMER\r\n" + entry;
  const std::vector<std::string> lines = ParseTimerLines(reply.c_str());
  if (lines.size() != 1) return std::to_string(lines.size()) + " lines for " + entry;
  return lines[0].substr(lines[0].rfind(' ') + 1);
}

TEST(TimerLines, EveryDayWordComesBackFromSomeEntry) {
  const char* fields[] = {"     ", "  SUN", "  MON", "  TUE", "  WED", "  THU", "  FRI", "  SAT",
                          "ToTHU", "ToFRI", "ToSAT", "R SUN", "R MON", "R TUE", "R WED",
                          "R THU", "R FRI", "R SAT", "DAILY"};
  const char* words[] = {"当日", "日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜",
                         "月～木", "月～金", "月～土", "毎週日曜", "毎週月曜", "毎週火曜",
                         "毎週水曜", "毎週木曜", "毎週金曜", "毎週土曜", "毎日"};
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(SjisToUtf8(DayWordIn(std::string(fields[i]) + " 07:00 01ROM")), words[i]);
}

TEST(TimerLines, WithoutTimerKeywordTheListIsEmpty) {
  EXPECT_TRUE(ParseTimerLines("DATE 1996/05/12 X 21:05:33\r\nR SUN 07:30 10ROM\r\n").empty());
  EXPECT_TRUE(ParseTimerLines("").empty());
}

TEST(TimerLines, MalformedEntriesStayWithinTheReply) {
  // A colon right after the keyword, a colon at the very end, and separators
  // without colons: nothing is read before the start or past the end.
  EXPECT_EQ(ParseTimerLines("TIMER:").size(), 1u);
  EXPECT_EQ(ParseTimerLines("TIMER\r\n------\r\nDAILY 0").size(), 0u);
  std::vector<std::string> tail = ParseTimerLines("TIMER\r\nDAILY 06:0");
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(SjisToUtf8(tail[0]), "06:0 毎日");
  std::string colons = "TIMER" + std::string(2000, ':');
  EXPECT_EQ(ParseTimerLines(colons.c_str()).size(), 1000u);
}

}  // namespace
TEST(TimerLines, FieldsHoldingSeveralDayNamesTakeTheFirstOfTheList) {
  // Sunday comes before Tuesday in the list, wherever the names stand in the field.
  EXPECT_EQ(SjisToUtf8(DayWordIn("TUSUN 07:00 01ROM")), "日曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("SATUE 07:00 01ROM")), "火曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("FRIWE 07:00 01ROM")), "金曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("xxSAT 07:00 01ROM")), "土曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("  SAT 07:00 01ROM")), "土曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("   SAT07:00 01ROM")), "当日");
  // A five-character exact word ignores case; the names inside count case.
  EXPECT_EQ(SjisToUtf8(DayWordIn("tOfRi 07:00 01ROM")), "月～金");
  EXPECT_EQ(SjisToUtf8(DayWordIn("ToSUN 07:00 01ROM")), "日曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("  sun 07:00 01ROM")), "当日");
  // "毎週" goes by "R " anywhere in the entry, also after the colon.
  EXPECT_EQ(SjisToUtf8(DayWordIn("  MON 07:00 0R ")), "毎週月曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("  MON 07:00 01R")), "月曜");
  EXPECT_EQ(SjisToUtf8(DayWordIn("RRMON 07:00 01ROM")), "月曜");
}

TEST(TimerLines, ManyLinesSortAsByTheirFirstFiveBytesKeepingReplyOrder) {
  // Times with bytes above 0x7F, equal times far apart and entries cut short:
  // the order is that of a stable sort on the lines' first five bytes.
  std::string reply = "TIMER\r\n";
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const char starts[] = {'0', '1', '2', '\x81', '\xE0', ' ', '9'};
  for (int i = 0; i < 600; ++i) {
    std::string entry = i % 2 ? "R SUN " : "  MON ";
    entry += starts[next() % 7];
    entry += static_cast<char>('0' + next() % 3);
    entry += ':';
    entry += static_cast<char>('0' + next() % 2);
    entry += "0 01ROM\r\n";
    reply += entry;
  }
  reply += "06:";  // the last entry is cut short
  std::vector<std::string> lines = ParseTimerLines(reply.c_str());
  ASSERT_EQ(lines.size(), 601u);
  std::vector<std::string> expected = lines;
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, 5) < b.substr(0, 5);
  });
  EXPECT_EQ(lines, expected);
  // And the sort kept reply order among equal times: the same lines, unsorted,
  // are those of the reply read entry by entry.
  std::vector<std::string> inReplyOrder;
  std::size_t from = 7;
  for (std::size_t at = reply.find(':', from); at != std::string::npos; at = reply.find(':', at + 2)) {
    std::string one = "TIMER\r\n" + reply.substr(at - 8, std::min<std::size_t>(17, reply.size() - (at - 8)));
    std::vector<std::string> single = ParseTimerLines(one.c_str());
    ASSERT_EQ(single.size(), 1u);
    inReplyOrder.push_back(single[0]);
  }
  std::stable_sort(inReplyOrder.begin(), inReplyOrder.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, 5) < b.substr(0, 5);
  });
  EXPECT_EQ(lines, inReplyOrder);
}

// One entry, a few and many: times running backwards with repeats keep the
// order of a stable sort on the first five bytes.
class TimerLineCount : public ::testing::TestWithParam<int> {};

TEST_P(TimerLineCount, BackwardTimesWithRepeatsSortStably) {
  std::string reply = "TIMER\r\n";
  for (int i = 0; i < GetParam(); ++i) {
    const int minutes = 59 - (i / 3) % 60;  // three entries per time, times falling
    reply += (i % 2 ? "R SUN 07:" : "  MON 07:") + std::to_string(minutes / 10) + std::to_string(minutes % 10) +
             " " + std::to_string(10 + i % 90) + "ROM\r\n";
  }
  std::vector<std::string> lines = ParseTimerLines(reply.c_str());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(GetParam()));
  std::vector<std::string> inReplyOrder;
  for (std::size_t at = reply.find(':'); at != std::string::npos; at = reply.find(':', at + 2))
    inReplyOrder.push_back(ParseTimerLines(("TIMER\r\n" + reply.substr(at - 8, 17)).c_str()).at(0));
  std::stable_sort(inReplyOrder.begin(), inReplyOrder.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, 5) < b.substr(0, 5);
  });
  EXPECT_EQ(lines, inReplyOrder);
}

INSTANTIATE_TEST_SUITE_P(Replies, TimerLineCount, ::testing::Values(1, 2, 3, 47, 200),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Entries";
                         });

}  // namespace zecon
