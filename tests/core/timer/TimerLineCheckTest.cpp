// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a timer line as the list holds them, which the command line's
// timer file goes through line by line.
#include <gtest/gtest.h>

#include "core/text/Cp932.h"
#include "core/texts/DayWords.h"
#include "core/timer/TimerLine.h"

namespace zecon {
namespace {

TEST(TimerLineRefusal, AcceptsListLinesAndRefusesWithTheReason) {
  struct Case {
    const char* line;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"07:30 10ROM 毎週日曜", nullptr},
      {"00:00 99RAM 当日", nullptr},
      {"23:59 05RAM 月～金", nullptr},
      {"7:30 10ROM 毎日", "時間の入力に誤りがあります(xx:xx)"},
      {"24:00 10ROM 毎日", "時間の入力に誤りがあります"},
      {"0a:30 10ROM 毎日", "数値以外が入力されています"},
      {"", "タイマーの開始時間を入力して下さい"},
      {"07:30 1xROM 毎日", "コードの指定に誤りがあります(00ROM/00RAM)"},
      {"07:30 10rom 毎日", "コードの指定に誤りがあります(00ROM/00RAM)"},
      {"07:30  10ROM 毎日", "コードの指定に誤りがあります(00ROM/00RAM)"},
      {"07:30 10ROM", "コードの指定に誤りがあります(00ROM/00RAM)"},
      {"07:30 10ROM ", "曜日の指定に誤りがあります"},
      {"07:30 10ROM 毎年", "曜日の指定に誤りがあります"},
      {"07:30 10ROM 毎日 ", "曜日の指定に誤りがあります"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> refusal = TimerLineRefusal(Sjis(c.line));
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refusal) << c.line << ": " << SjisToUtf8(*refusal);
    } else {
      ASSERT_TRUE(refusal) << c.line;
      EXPECT_EQ(SjisToUtf8(*refusal), c.refusal) << c.line;
    }
  }
  for (std::string_view day : kDayWords)
    EXPECT_FALSE(TimerLineRefusal(Sjis("12:00 01ROM " + std::string(day)))) << day;
}

}  // namespace
}  // namespace zecon
