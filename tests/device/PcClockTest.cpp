// SPDX-License-Identifier: GPL-3.0-or-later
// The PC clock in the forms the date and time setters take, and the menu
// command that puts it in the device page.
#include <gtest/gtest.h>

#include "app/Menu.h"
#include "device/DeviceParameters.h"
#include "device/PcClock.h"
#include "support/FormFixture.h"

namespace zecon {
namespace {

// Single digits have to be padded with zeros, as in 2026/01/02. The same texts then go through the
// command builders, whose commands carry the digits without separators: 03:04:05 becomes
// **030405*.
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
    // std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0.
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

TEST_F(PcClockMenuTest, FillsTheDevicePagesDateAndTimeAndSendsNothing) {
  const auto moment = std::chrono::system_clock::from_time_t(1700000000);
  // A fixed moment replaces the running clock, so the expected texts below cannot differ by a
  // second that passed meanwhile.
  form->PcClock = [=] { return moment; };
  // Starts on another page, so that the page check below proves the command switched to the device
  // page.
  form->TabbedNotebook1.SetPage(kPageData);
  form->PassWord.SetText("1234");
  ASSERT_TRUE(ClickMenuItem(*form, "KP1"));
  const TClockFields expected = PcClockFields(moment);
  EXPECT_EQ(form->Zeku17Date.Text(), expected.Date);
  EXPECT_EQ(form->Zeku17Time.Text(), expected.Time);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageDevice);
  EXPECT_EQ(form->PassWord.Text(), "1234") << "the other fields keep their texts";
  // Filling the fields must stay apart from sending them: no byte reaches the port and the form's
  // timer is not running.
  EXPECT_EQ(platform.port.written, "");
  EXPECT_FALSE(form->Timer.Enabled());
}

}  // namespace
}  // namespace zecon
