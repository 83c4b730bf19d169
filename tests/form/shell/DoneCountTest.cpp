// SPDX-License-Identifier: GPL-3.0-or-later
// The sign of success for the actions that leave the status line empty when
// they succeed: DoneCount moves once when one ends without an error, never
// when it failed, and the status line stays as it always was.
#include <gtest/gtest.h>

#include "form/data/DataPageFixture.h"

namespace zecon::test {
namespace {

class DoneCountTest : public DataPageTest {
 protected:
  // Answers every handshake until the session ends.
  void Answer() {
    for (int i = 0; i < 60 && form->Timer.Enabled(); ++i) {
      platform.port.Arrive("A");
      Tick();
    }
  }
  // Lets the session run out with no answer at all.
  void Silence() {
    for (int i = 0; i < 200 && form->Timer.Enabled(); ++i) Tick();
  }
};

struct Action {
  const char* name;
  FormHandler click;
};

// The setters' 転送, the transfer to a memory and the test send: sessions.
const Action kSessions[] = {
    {"DateSet", &TDevicePage::DateSetClick},         {"TimeSet", &TDevicePage::TimeSetClick},
    {"TimeAdjSet", &TDevicePage::TimeAdjSetClick},   {"PassWordSet", &TDevicePage::PassWordSetClick},
    {"AnsSecSet", &TDevicePage::AnsSecSetClick},     {"SendWaitSet", &TDevicePage::SendWaitSetClick},
    {"RatioSet", &TDevicePage::RatioSetClick},       {"TransData", &TDataPage::TransDataClick},
    {"DataSend", &TDataPage::DataSendClick},
};

void Prepare(TZeControll& f) {
  f.DevicePage.Zeku17Date.SetText("1996/05/12");
  f.DevicePage.Zeku17Time.SetText("21:05:33");
  f.DevicePage.TimeAdjS.SetText("1.5");
  f.DevicePage.PassWord.SetText("1234");
  f.DevicePage.AnsSec.SetText("8");
  f.DevicePage.SendWait.SetText("0.5");
  f.DevicePage.Ratio.SetText("4");
  f.DataPage.TransNum.SetText("3");
  // The transfer sends the working signal of a chosen line.
  f.DataPage.ListBox.Add("M TV2 1 CODE None 01*");
  f.DataPage.ListBox.SetItemIndex(0);
}

TEST_F(DoneCountTest, EachSessionThatEndsWellMovesItOnceAndLeavesTheLineAsItWas) {
  Prepare(*form);
  HaveSignal("0102FF");
  for (const Action& a : kSessions) {
    const std::uint64_t before = form->DoneCount;
    Click(a.click);
    ASSERT_TRUE(form->Engine.SessionBusy()) << a.name;
    EXPECT_EQ(form->DoneCount, before) << a.name << ": not before the session has ended";
    Answer();
    EXPECT_EQ(form->DoneCount, before + 1) << a.name;
    EXPECT_EQ(Status(), "") << a.name;
  }
  EXPECT_EQ(platform.beeps, 0);
}

TEST_F(DoneCountTest, SessionThatTimesOutOrCannotOpenThePortLeavesItAlone) {
  Prepare(*form);
  HaveSignal("0102FF");
  for (const Action& a : kSessions) {
    Click(a.click);
    Silence();
    EXPECT_EQ(form->DoneCount, 0u) << a.name;
    EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました") << a.name;
  }
  platform.port.openResults["COM1"] = -1;
  for (const Action& a : kSessions) {
    Click(a.click);
    EXPECT_FALSE(form->Engine.SessionBusy()) << a.name;
    EXPECT_EQ(form->DoneCount, 0u) << a.name;
  }
}

TEST_F(DoneCountTest, HeldBackSendIsAFailureThoughEveryHandshakeWasAnswered) {
  form->DevicePage.Ratio.SetText("4");
  platform.port.pendingTransmit = 5;
  Click(&TDevicePage::RatioSetClick);
  Answer();
  EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました");
  EXPECT_EQ(form->DoneCount, 0u);
}

TEST_F(DoneCountTest, RefusalsAndOtherSessionsLeaveItAlone) {
  form->DevicePage.SendWait.SetText("1.0");
  Click(&TDevicePage::SendWaitSetClick);
  form->DataPage.TransNum.SetText("");
  HaveSignal("0102FF");
  Click(&TDataPage::TransDataClick);
  // The information request says what it read; the timer transfer shows its own text.
  form->Dispatch([&] { form->DevicePage.GetSysClick(&form->DevicePage.GetSys); });
  Silence();
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  Answer();
  EXPECT_EQ(form->DoneCount, 0u);
}

TEST_F(DoneCountTest, BusyRefusalDuringAnAnnouncedSessionDoesNotSpoilIt) {
  Prepare(*form);
  Click(&TDevicePage::DateSetClick);
  Click(&TDevicePage::TimeSetClick);
  EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  Answer();
  EXPECT_EQ(form->DoneCount, 1u);
}

TEST_F(DoneCountTest, ApplyingACorrectionMovesItAtOnceARefusedOneDoesNot) {
  HaveSignal("2010FE01F4FF");
  form->DataPage.Hosei.SetText("0");
  Click(&TDataPage::HoseiSetClick);
  EXPECT_EQ(form->DoneCount, 0u);
  EXPECT_EQ(Status(), "補正値がゼロのため補正しません");
  form->DataPage.Hosei.SetText("3");
  form->WriteStatus({});
  Click(&TDataPage::HoseiSetClick);
  EXPECT_EQ(form->DoneCount, 1u);
  EXPECT_EQ(Status(), "");
}

}  // namespace
}  // namespace zecon::test
