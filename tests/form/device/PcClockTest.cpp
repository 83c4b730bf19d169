// SPDX-License-Identifier: GPL-3.0-or-later
// The PC clock in the forms the date and time setters take, and the menu
// command that puts it in the device page.
#include <gtest/gtest.h>

#include "form/shell/Menu.h"
#include "core/device/DeviceParameters.h"
#include "core/device/PcClock.h"
#include "support/FormFixture.h"

namespace zecon {
namespace {

// Follows the PC clock from a time value to the texts of the device page and on to the unit. The
// formatted date and time are fed straight into the setters, which ties the two formats together.
// The form tests replace the clock function with fixed moments and use two menu commands: one
// fills the edits and sends nothing, the other runs two exchanges in a row, the date and then the
// time. The second exchange depends on the first having succeeded, and neither starts while
// another session is running.
TEST(ClockFields, AreWhatTheDateAndTimeSettersTake) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char *date, *time, *dateCommand, *timeCommand;
  } cases[] = {
      {2026, 1, 2, 3, 4, 5, "2026/01/02", "03:04:05", "**20260102*", "**030405*"},
      {1999, 12, 31, 23, 59, 59, "1999/12/31", "23:59:59", "**19991231*", "**235959*"},
      {2000, 2, 29, 0, 0, 0, "2000/02/29", "00:00:00", "**20000229*", "**000000*"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from zero, so January 2026 is stored as 126 and 0.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    const TClockFields fields = ClockFields(t);
    EXPECT_EQ(fields.Date, c.date);
    EXPECT_EQ(fields.Time, c.time);
    EXPECT_EQ(DateCommand(fields.Date).Command, c.dateCommand);
    EXPECT_EQ(TimeCommand(fields.Time).Command, c.timeCommand);
  }
}

class PcClockMenuTest : public test::FormTest {};
using test::U8;

TEST_F(PcClockMenuTest, FillsTheDevicePagesDateAndTimeAndSendsNothing) {
  const auto moment = std::chrono::system_clock::from_time_t(1700000000);
  form->PcClock = [=] { return moment; };
  // Starting on another page makes the switch to the device page visible.
  form->TabbedNotebook1.SetPage(kPageData);
  form->DevicePage.PassWord.SetText("1234");
  ASSERT_TRUE(ClickMenuItem(*form, "KP1"));
  // The texts depend on the time zone of the machine, so they are computed from the same moment
  // instead of being written out.
  const TClockFields expected = PcClockFields(moment);
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), expected.Date);
  EXPECT_EQ(form->DevicePage.Zeku17Time.Text(), expected.Time);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageDevice);
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "1234") << "the other fields keep their texts";
  EXPECT_EQ(platform.port.written, "");
  EXPECT_FALSE(form->Timer.Enabled());
}

// "PCの時刻を設定": the date's exchange, then the time's, each with the clock
// read just before it, so that the second is not a second behind.
TEST_F(PcClockMenuTest, SetsTheUnitsDateThenTimeEachReadJustBeforeItsExchange) {
  std::tm first{}, second{};
  first.tm_year = 2026 - 1900, first.tm_mon = 0, first.tm_mday = 2, first.tm_hour = 3, first.tm_min = 4;
  // A negative tm_isdst leaves it to mktime to find out whether daylight saving time applies.
  first.tm_sec = 5, first.tm_isdst = -1;
  second = first;
  second.tm_sec = 7;
  // Two readings two seconds apart: the date exchange takes the first, the time exchange the
  // second, which is why 03:04:07 and not 03:04:05 is expected below.
  std::vector<std::chrono::system_clock::time_point> readings = {
      std::chrono::system_clock::from_time_t(std::mktime(&first)),
      std::chrono::system_clock::from_time_t(std::mktime(&second))};
  std::size_t reads = 0;
  // Reads beyond the second repeat the last value instead of running past the vector, but they
  // still count, so a surplus read shows up in the check of reads.
  form->PcClock = [&] { return readings.at(std::min(reads++, readings.size() - 1)); };

  ASSERT_TRUE(ClickMenuItem(*form, "KP2"));
  EXPECT_EQ(reads, 1u) << "the time is read only when its exchange starts";
  EXPECT_EQ(Finish(), "Q**20260102*Q**030407*");
  EXPECT_EQ(reads, 2u);
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "2026/01/02");
  EXPECT_EQ(form->DevicePage.Zeku17Time.Text(), "03:04:07");
  EXPECT_EQ(form->DoneCount, 1u) << "once, after both";
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(form->Timer.Enabled());
  EXPECT_EQ(platform.beeps, 0);
}

TEST_F(PcClockMenuTest, DateThatFailedSendsNoTime) {
  form->PcClock = [] { return std::chrono::system_clock::from_time_t(1700000000); };
  ClickMenuItem(*form, "KP2");
  // The unit stays silent, so the opening handshake times out; 200 ticks is the upper limit for
  // that.
  for (int i = 0; i < 200 && form->Timer.Enabled(); ++i) Tick();
  EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました");
  // Looks for the "**" that starts both commands instead of for an empty port, because handshake
  // bytes may have been written.
  EXPECT_EQ(platform.port.TakeWritten().find("**"), std::string::npos) << "neither date nor time went out";
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_EQ(form->DoneCount, 0u);
  // The next clock setting starts over with the date.
  ClickMenuItem(*form, "KP2");
  // Only the start is compared, as the digits after it depend on the local time zone.
  EXPECT_EQ(Finish().substr(0, 3), "Q**");
  EXPECT_EQ(form->DoneCount, 1u);
}

TEST_F(PcClockMenuTest, RefusedWhileASessionRuns) {
  form->DevicePage.Ratio.SetText("4");
  form->Dispatch([&] { form->DevicePage.RatioSetClick(); });
  ClickMenuItem(*form, "KP2");
  EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  EXPECT_EQ(form->Engine.CommandText.View(), "E34");
  // The refused setting is not queued either: once the ratio's session ends, nothing follows it.
  EXPECT_EQ(Finish(), "QE34");
}

}  // namespace
}  // namespace zecon
