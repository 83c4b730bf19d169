// SPDX-License-Identifier: GPL-3.0-or-later
// The information buttons of the device and timer pages, through the whole form.
#include <gtest/gtest.h>

#include "support/FormFixture.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// Drives a settings request from a page button through the form, with a fake serial port standing
// in for the unit and timer ticks moving the session on, then compares the page texts, the timer
// list and the status line with the reply. The unit's side has a fixed order: an "A" to the
// opening handshake, the reply, then another "A" to the closing one, with ticks after each so that
// the form picks the bytes up. The derived fixture prefills a date, a password and a timer line,
// so that a rejected reply can be shown to have left them alone.
class DeviceInfoTest : public test::FormTest {
 protected:
  // Runs a whole information session against the fake port with this reply.
  void Receive(const TControl* button, const std::string& reply) {
    form->DevicePage.GetSysClick(button);
    platform.port.Arrive("A");
    Tick();
    platform.port.Arrive(reply);
    Tick(12);
    platform.port.Arrive("A");
    Tick();
  }
};

TEST_F(DeviceInfoTest, DevicePageFieldsAreFilledFromTheReply) {
  form->DevicePage.PassWord.SetText("9999");
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  EXPECT_EQ(Status(), "情報を受信しています");
  // Only the opening "Q" may be out at this point; the request "I" has to wait until the unit has
  // answered "A".
  EXPECT_EQ(platform.port.TakeWritten(), "Q");
  platform.port.Arrive("A");
  Tick();
  EXPECT_EQ(platform.port.TakeWritten(), "I");
  platform.port.Arrive("DATE 1996/05/12 X 21:05:33\r\nRATIO +5\r\nRING X 08\r\nWAIT 0.5\r\n"
                       "ADJUST TIME X -1.5SEC\r\n");
  Tick(12);
  platform.port.Arrive("A");
  Tick();
  EXPECT_FALSE(form->Timer.Enabled());
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "1996/05/12");
  EXPECT_EQ(form->DevicePage.Zeku17Time.Text(), "21:05:33");
  // The plus sign of "+5" is dropped, while the minus of "-1.5SEC" below stays and its "SEC" goes.
  EXPECT_EQ(form->DevicePage.Ratio.Text(), "5");
  EXPECT_EQ(form->DevicePage.AnsSec.Text(), "08");
  EXPECT_EQ(form->DevicePage.SendWait.Text(), "0.5");
  EXPECT_EQ(form->DevicePage.TimeAdjS.Text(), "-1.5");
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "9999");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 0);
}

TEST_F(DeviceInfoTest, TimerPageRebuildsTheListOnlyOnACompleteReply) {
  // This line makes the count of two below meaningful: had the reply been appended instead of
  // replacing the list, there would be three.
  form->TimerPage.ListTimer.Add("old line");
  Receive(&form->TimerPage.GetSysTimer, "TIMER\r\nR SUN 07:30 10ROM\r\nDAILY 06:00 02RAM\r\n");
  ASSERT_EQ(form->TimerPage.ListTimer.Count(), 2);
  // The reply names 07:30 first, yet 06:00 is expected at index 0, so the rebuilt list does not
  // follow the order of the reply.
  EXPECT_EQ(test::U8(form->TimerPage.ListTimer.Item(0)), "06:00 02RAM 毎日");
  EXPECT_EQ(test::U8(form->TimerPage.ListTimer.Item(1)), "07:30 10ROM 毎週日曜");
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "");

  Receive(&form->TimerPage.GetSysTimer, "TIMER");  // too short: a time-out, the list stays
  EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました");
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 2);

  // Settings without timer entries: the unit has no schedule.
  Receive(&form->TimerPage.GetSysTimer, "DATE 1996/05/12 X 21:05:33\r\n");
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 0);
  // Lines added later go to the end: the list does not sort itself.
  form->TimerPage.ListTimer.Add("00:00 01ROM 当日");
  form->TimerPage.ListTimer.Add("");
  // An empty text would sort ahead of "00:00 01ROM", so finding it at index 1 shows plain
  // appending.
  EXPECT_EQ(form->TimerPage.ListTimer.Item(1), "");
}

class UnusableReplyTest : public DeviceInfoTest {
 protected:
  UnusableReplyTest() {
    form->DevicePage.Zeku17Date.SetText("1996/05/12");
    form->DevicePage.PassWord.SetText("1234");
    // The list holds CP932 text, so the UTF-8 literal is converted here and converted back with U8
    // before it is compared.
    form->TimerPage.ListTimer.Add(Sjis("06:00 02RAM 毎日"));
  }
  void ExpectKept() {
    EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "1996/05/12");
    EXPECT_EQ(form->DevicePage.PassWord.Text(), "1234");
    // A fatal check, because Item(0) below needs a line to exist.
    ASSERT_EQ(form->TimerPage.ListTimer.Count(), 1);
    EXPECT_EQ(test::U8(form->TimerPage.ListTimer.Item(0)), "06:00 02RAM 毎日");
  }
  // Runs a session whose reply may be long, and tells whether the unit was
  // asked for its closing handshake.
  bool ReceiveLong(const TControl* button, const std::string& reply) {
    form->DevicePage.GetSysClick(button);
    platform.port.Arrive("A");
    Tick();
    // Discards the bytes of the opening exchange, which include a "Q" of their own; otherwise the
    // search below would find that one and report a closing handshake that was not made.
    platform.port.TakeWritten();
    platform.port.Arrive(reply);
    Tick(40);
    const bool closing = platform.port.TakeWritten().find('Q') != std::string::npos;
    platform.port.Arrive("A");
    Tick();
    return closing;
  }
};

TEST_F(UnusableReplyTest, AReplyWithNothingRecognisableIsReportedAndChangesNothing) {
  const std::string noise = "\x8f\x02\xff random bytes\r\n\x1b[2J no keyword at all";
  const TControl* buttons[] = {&form->DevicePage.GetSys, &form->TimerPage.GetSysTimer};
  for (const TControl* button : buttons) {
    // Taken anew for each button, since the first pass already leaves a beep behind.
    const int beeps = platform.beeps;
    EXPECT_FALSE(ReceiveLong(button, noise));
    EXPECT_FALSE(form->Timer.Enabled());
    EXPECT_EQ(Status(), "受信した情報に設定値もタイマーデータもありません");
    EXPECT_GT(platform.beeps, beeps) << "through ErrorOut";
    ExpectKept();
  }
}

TEST_F(UnusableReplyTest, ACutReplyGivesTheFieldsButNotTheTimerListAndSaysThatItWasCut) {
  std::string reply = "DATE 2001/02/03 X 04:05:06\r\nTIMER\r\n";
  while (reply.size() < 3200) reply += "DAILY 07:00 03ROM\r\n";
  EXPECT_FALSE(ReceiveLong(&form->TimerPage.GetSysTimer, reply));
  EXPECT_EQ(Status(), "受信した情報が3000バイトを超えたため、タイマーデータは読み込みませんでした");
  // The date is still the prefilled 1996/05/12 although the reply carries 2001/02/03: a request
  // from the timer page does not fill the device page.
  ExpectKept();

  // The same bytes from the device page's button do fill the fields, because the DATE line lies
  // well before the cut.
  EXPECT_FALSE(ReceiveLong(&form->DevicePage.GetSys, reply));
  EXPECT_EQ(Status(), "受信した情報が3000バイトを超えたため、以降を切り捨てました");
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "2001/02/03");
  EXPECT_EQ(form->DevicePage.Zeku17Time.Text(), "04:05:06");

  // A reply that just fits is whole.
  reply.resize(3000);
  EXPECT_TRUE(ReceiveLong(&form->TimerPage.GetSysTimer, reply));
  EXPECT_EQ(Status(), "");
  // The two heading lines take 35 bytes and each entry 19, so 3000 bytes hold 156 whole entries
  // (35 + 156 * 19 = 2999) and one stray "D". The loose bound keeps the test independent of what
  // becomes of that fragment.
  EXPECT_GT(form->TimerPage.ListTimer.Count(), 100);
}

TEST_F(DeviceInfoTest, BusyRequestChangesNothing) {
  // No "A" arrives after this click, so the session stays open and the next click finds it busy.
  form->DevicePage.GetSysClick(&form->TimerPage.GetSysTimer);
  platform.port.TakeWritten();
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  // The refused click came from the device page; it must not redirect the running request, whose
  // reply is still meant for the timer list.
  EXPECT_TRUE(form->TimerRequest);
  EXPECT_EQ(form->Engine.CommandText.View(), "I");
}

}  // namespace
}  // namespace zecon
