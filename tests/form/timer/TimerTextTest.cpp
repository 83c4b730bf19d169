// SPDX-License-Identifier: GPL-3.0-or-later
// The timer text: day codes, headers shared by runs of lines, items, the
// clear mark, and the buffer it must fit.
#include <gtest/gtest.h>

#include "support/FormFixture.h"
#include "core/link/Commands.h"
#include "core/texts/DayWords.h"
#include "core/timer/TimerText.h"

namespace zecon::test {
namespace {

std::vector<std::string> Lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* line : utf8) out.push_back(Sjis(line));
  return out;
}

// The day code the timer text gives one line of five characters or more:
// its time header less the stars, the hour and the minute.
std::string DayCodeIn(const std::string& line) {
  const std::string text = BuildTimerText({line}, 3000).value_or("");
  const std::string start = std::string(command::kTimerClear) + "*";
  const std::size_t end = text.find('*', start.size());
  if (!text.starts_with(start) || end == std::string::npos || end < start.size() + 4) return "no header in " + text;
  return text.substr(start.size(), end - start.size() - 4);
}

TEST(TimerDayCodeTest, EveryDayWordHasItsCode) {
  // In the order of the weekday list.
  const char* codes[] = {"",   "00", "01", "02", "03", "04", "05", "06", "20", "21",
                         "22", "10", "11", "12", "13", "14", "15", "16", ""};
  ASSERT_EQ(std::size(codes), kDayWords.size());
  for (std::size_t i = 0; i < kDayWords.size(); ++i) {
    const std::string line = Sjis("07:30 10ROM ") + Sjis(kDayWords[i]);
    EXPECT_EQ(DayCodeIn(line), codes[i]) << kDayWords[i];
  }
  // The word counts only after a space, and only within the first 100 bytes.
  EXPECT_EQ(DayCodeIn(Sjis("07:30 10ROM 毎週日曜")), "10");
  EXPECT_EQ(DayCodeIn(Sjis("07:30 10ROM") + Sjis("日曜")), "");
  EXPECT_EQ(DayCodeIn(std::string(96, 'x') + Sjis(" 日曜")), "");
  EXPECT_EQ(DayCodeIn(std::string(95, 'x') + Sjis(" 日曜")), "00");
}

struct TextCase {
  const char* name;
  std::vector<std::string> lines;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TimerTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimerTextTest, ClearMarkThenHeadersAndItems) {
  const TextCase& c = GetParam();
  EXPECT_EQ(BuildTimerText(c.lines, 3000), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TimerTextTest,
    ::testing::Values(
        TextCase{"TheTableOfTheTimerTransfer",
                 Lines({"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜", "07:30 11ROM 毎週日曜", "07:30 12ROM 月～金",
                        "21:00 05RAM 当日"}),
                 "##999999#*0600**02#*100730**10**11**210730**12**2100**05#"},
        TextCase{"EqualHeadersApartAreWrittenTwice",
                 Lines({"06:00 02RAM 毎日", "07:00 03ROM 毎日", "06:00 04ROM 毎日"}),
                 "##999999#*0600**02#*0700**03**0600**04*"},
        TextCase{"SameDayAndEveryDayShareAHeader", Lines({"06:00 02RAM 毎日", "06:00 03ROM 当日"}),
                 "##999999#*0600**02#*03*"},
        TextCase{"RamGivesAHash", Lines({"12:34 99RAM 土曜"}), "##999999#*061234**99#"},
        // Lines are cut up by position, whatever they hold.
        TextCase{"ShortAndOddLinesAreCutByPosition", {"", "1", "12:3"}, "##999999#***#*1**#*123**#"}));

TEST(TimerTextLimitTest, TextThatWouldNotFitIsRefusedWhole) {
  // Lines alternate, so each writes its header: 12 and 10 bytes.
  auto alternating = [](int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(Sjis(i % 2 ? "06:00 02RAM 毎日" : "07:00 03ROM 日曜"));
    return lines;
  };
  std::optional<std::string> text = BuildTimerText(alternating(249), 3000);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 9u + 125u * 12u + 124u * 10u);
  EXPECT_EQ(BuildTimerText(alternating(300), 3000), std::nullopt);
  EXPECT_EQ(BuildTimerText({}, 3000), "##999999#");
  EXPECT_EQ(BuildTimerText({"06:00 02RAM"}, 9), std::nullopt);
}

}  // namespace
}  // namespace zecon::test
