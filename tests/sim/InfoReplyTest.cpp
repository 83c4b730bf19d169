// SPDX-License-Identifier: GPL-3.0-or-later
// The information reply read the way the PC reads it: keywords in the first
// 255 characters, words counted after them, timer entries found by their colon.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "InfoReply.h"
#include "PcReading.h"
#include "UnitFixture.h"

namespace zecon::sim::test {
namespace {

using InfoReplyTest = UnitFixture;

TEST_F(InfoReplyTest, SettingsReadBackAsTheSettersSentThem) {
  Unit unit = MakeUnit();
  // The clock is set last, to 21:05:33, so the two seconds added below must show up as 21:05:35 in
  // the reply.
  unit.Receive("QP1234QE35QE008QE25QE515Q**19960512*Q**210533*");
  clockMs += 2'000;
  std::string reply = unit.Receive("QI").substr(1);

  PcSettings read = ReadSettings(reply);
  EXPECT_EQ(read.date, "1996/05/12");
  EXPECT_EQ(read.time, "21:05:35");
  EXPECT_EQ(read.password, "1234");
  EXPECT_EQ(read.ratio, "5");
  EXPECT_EQ(read.answerTime, "08");
  EXPECT_EQ(read.sendWait, "0.5");
  EXPECT_EQ(read.adjust, "-1.5");
  // ReadSettings returns no weekday, so it is looked for in the raw text. The command carried only
  // 19960512; the unit has to work out SUN itself.
  EXPECT_NE(reply.find("DATE 1996/05/12 SUN 21:05:35\r\n"), std::string::npos) << reply;
  EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
}

TEST_F(InfoReplyTest, DefaultsAreReadable) {
  Unit unit = MakeUnit();
  PcSettings read = ReadSettings(unit.Receive("I"));
  EXPECT_EQ(read.password, "0000");
  EXPECT_EQ(read.ratio, "0");
  EXPECT_EQ(read.answerTime, "08");
  EXPECT_EQ(read.sendWait, "0.5");
  // Zero is written with a plus sign.
  EXPECT_EQ(read.adjust, "+0.0");
}

TEST_F(InfoReplyTest, KeywordsStayInTheSearchTextWithAFullSchedule) {
  UnitState state;
  state.adjustTenths = -99;
  state.answerTime = 19;
  // As many entries as the unit holds, spread over the day codes 10 to 16 and alternating between
  // ROM and RAM, to make the reply long.
  for (std::size_t i = 0; i < UnitState::kMaxTimerEntries; ++i)
    state.timer.push_back({10 + static_cast<int>(i % 7), 23, 59, static_cast<int>(i), i % 2 == 0});
  CivilTime farDate{9999, 12, 31, 23, 59, 59};
  std::string reply = InformationReply(state, farDate);

  for (const char* keyword : {"DATE", "PASSWORD", "RATIO", "RING", "WAIT", "ADJUST TIME", "TIMER"}) {
    std::size_t at = reply.find(keyword);
    ASSERT_NE(at, std::string::npos) << keyword;
    // The whole keyword has to lie within the first 255 characters, not just its start: TIMER,
    // with five letters, may begin at offset 250 at the latest.
    EXPECT_LE(at + std::string(keyword).size(), 255u) << keyword;
  }
  EXPECT_EQ(ReadTimerLines(reply).size(), UnitState::kMaxTimerEntries);
  EXPECT_LE(reply.size(), 3000u) << "the PC's info buffer";
  EXPECT_EQ(ReadSettings(reply).adjust, "-9.9");
}

// Each day word the PC can send, written with its day code, comes back from the
// unit as the same day word; only "the same day" returns as "every day", since
// both are written without a day code.
TEST_F(InfoReplyTest, EveryDayWordSurvivesTheRoundTrip) {
  const std::vector<std::pair<std::string, std::string>> kDayWords = {
      {"当日", "毎日"},         {"日曜", "日曜"},         {"月曜", "月曜"},
      {"火曜", "火曜"},         {"水曜", "水曜"},         {"木曜", "木曜"},
      {"金曜", "金曜"},         {"土曜", "土曜"},         {"月～木", "月～木"},
      {"月～金", "月～金"},     {"月～土", "月～土"},     {"毎週日曜", "毎週日曜"},
      {"毎週月曜", "毎週月曜"}, {"毎週火曜", "毎週火曜"}, {"毎週水曜", "毎週水曜"},
      {"毎週木曜", "毎週木曜"}, {"毎週金曜", "毎週金曜"}, {"毎週土曜", "毎週土曜"},
      {"毎日", "毎日"}};
  std::vector<std::string> lines, expected;
  for (std::size_t i = 0; i < kDayWords.size(); ++i) {
    // The index serves as the hour, 00 to 18, so each entry has its own time and the times rise in
    // the order of the table.
    std::string hour = (i < 10 ? "0" : "") + std::to_string(i);
    lines.push_back(hour + ":15 42" + (i % 2 ? "ROM " : "RAM ") + kDayWords[i].first);
    expected.push_back(hour + ":15 42" + (i % 2 ? "ROM " : "RAM ") + kDayWords[i].second);
  }
  const std::string text = TimerTextOf(lines);
  Unit unit = MakeUnit();
  ASSERT_EQ(unit.Receive(text + "Q"), "A");
  // TimerTextOf gives an empty text when the lines do not fit, and the lone Q would still be
  // answered "A"; the count catches that.
  ASSERT_EQ(unit.State().timer.size(), kDayWords.size());
  EXPECT_EQ(ReadTimerLines(unit.Receive("I")), expected);
}

TEST_F(InfoReplyTest, EntriesAreListedInTheOrderWritten) {
  Unit unit = MakeUnit();
  // A group of four digits is a time for every day; six digits put a day code first, so 100730 is
  // Sundays at 07:30. A number closed by # is RAM, by * ROM. The two numbers after 100730 share
  // its time and become two entries.
  unit.Receive("##999999#*0600**02#*100730**10**11**210730**12**2100**05#Q");
  std::string reply = unit.Receive("I");
  EXPECT_NE(reply.find("TIMER\r\nDAILY 06:00 02RAM\r\nR SUN 07:30 10ROM\r\nR SUN 07:30 11ROM\r\n"
                       "ToFRI 07:30 12ROM\r\nDAILY 21:00 05RAM\r\n"),
            std::string::npos)
      << reply;
  const std::vector<std::string> expected = {"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜",
                                             "07:30 11ROM 毎週日曜", "07:30 12ROM 月～金",
                                             "21:00 05RAM 毎日"};
  EXPECT_EQ(ReadTimerLines(reply), expected);
}

}  // namespace
namespace {

// The reply's lines as printf formats them, for values a state file may hold.
std::string PrintfReply(const UnitState& state, const CivilTime& now) {
  // Indexed by Weekday(), so Sunday has to be 0.
  static constexpr const char* kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  char line[256];
  // Widened before the absolute value is taken, since INT_MIN has no positive counterpart in an
  // int. Its last two digits, 48, give "-4.8". The sign is printed separately because -5 / 10 is 0
  // and would lose it.
  const int tenths = static_cast<int>(std::llabs(static_cast<long long>(state.adjustTenths)) % 100);
  // The remainders limit the digits but keep the sign: a ratio of 123 gives "+3", one of -3 gives
  // "+-3", and the year 12345 gives 2345.
  std::snprintf(line, sizeof line,
                "ZEKU-17\r\nDATE %04d/%02d/%02d %s %02d:%02d:%02d\r\nPASSWORD %s\r\nRATIO +%d\r\n"
                "RING TIME %02d\r\nWAIT 0.%d\r\nADJUST TIME = %c%d.%dSEC\r\nTIMER\r\n",
                now.year % 10000, now.month, now.day, kWeekdays[Weekday(now)], now.hour, now.minute,
                now.second, state.password.c_str(), state.ratio % 10, state.answerTime % 100,
                state.sendWaitTenths % 10, state.adjustTenths < 0 ? '-' : '+', tenths / 10, tenths % 10);
  return line;
}

}  // namespace

TEST_F(InfoReplyTest, NumbersAreWrittenAsPrintfWritesThem) {
  UnitState state;
  // Years of more than four digits, below zero and shorter than four digits, where cutting, sign
  // and zero padding meet.
  const CivilTime times[] = {{1996, 5, 12, 21, 5, 33}, {12345, 12, 31, 23, 59, 59}, {-45, 1, 2, 3, 4, 5},
                             {7, 10, 10, 0, 0, 0}, {-20000, 3, 1, 12, 0, 9}};
  // Each row is ratio, answer time, send wait and adjustment, the latter two in tenths.
  const int settings[][4] = {{0, 8, 5, 0}, {9, 19, 9, 99}, {-3, -7, -1, -99}, {123, 456, 789, -5},
                             {2147483647, -2147483647, 10, 100}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}};
  for (const CivilTime& now : times) {
    for (const auto& [ratio, answer, wait, adjust] : settings) {
      state.ratio = ratio;
      state.answerTime = answer;
      state.sendWaitTenths = wait;
      state.adjustTenths = adjust;
      EXPECT_EQ(InformationReply(state, now), PrintfReply(state, now)) << now.year << " " << ratio;
    }
  }
}

}  // namespace zecon::sim::test
