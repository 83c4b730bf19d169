// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips over a real pseudo-terminal against the simulated unit: what the
// device page's setters and the timer page's transfer write is what the
// information request reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/link/PosixSerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/RealTicks.h"
#include "support/SimProcess.h"

namespace zecon {
namespace {

// Each test gets its own simulator process, and the form reaches it through a real
// PosixSerialPort, so a click runs a whole session: bytes go out over the terminal and replies are
// parsed back into the pages. The tests set values through the pages' own handlers, wipe the
// widgets, then request the unit's information and compare. Click runs one session to its end;
// handlers passed straight to Dispatch get no ticks from the test.
class RoundTripTest : public test::FormTest {
 protected:
  void SetUp() override {
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--no-pace", "--log", dir.File("sim.log")});
    ASSERT_TRUE(sim->Running()) << sim->Error();
    std::string path = sim->TerminalPath();
    // The resolver ignores the name it is asked for, so whichever COM item the form has selected
    // opens the simulator's terminal.
    serial = std::make_unique<PosixSerialPort>([path](const std::string&) { return path; });
    platform.serialOverride = serial.get();
    form = std::make_unique<TZeControll>(platform, profile);
    form->GetParam();
  }

  // Runs the handler as a click, then ticks every 100 ms, as the view's timer
  // does, until the session it started has ended.
  void Click(const std::function<void()>& handler) {
    test::ClickOnRealTicks(*form, handler);
    // A failed ASSERT returns only from Click, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_FALSE(form->Timer.Enabled()) << "the session never ended";
    ASSERT_EQ(Status(), "") << "a session that succeeds clears the status line; log:\n"
                            << test::ReadBytes(dir.File("sim.log"));
  }

  std::unique_ptr<test::SimProcess> sim;
  std::unique_ptr<PosixSerialPort> serial;
};

TEST_F(RoundTripTest, SettersThenInformationShowWhatWasSet) {
  struct Row {
    TEdit TDevicePage::*edit;
    void (TDevicePage::*click)();
    const char* text;
    // Null where the value cannot be compared exactly, as with the running clock.
    const char* readBack;
  };
  const Row rows[] = {
      {&TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "1996/05/12", "1996/05/12"},
      {&TDevicePage::TimeAdjS, &TDevicePage::TimeAdjSetClick, "-1.5", "-1.5"},
      {&TDevicePage::PassWord, &TDevicePage::PassWordSetClick, "4321", "4321"},
      {&TDevicePage::AnsSec, &TDevicePage::AnsSecSetClick, "12", "12"},
      {&TDevicePage::SendWait, &TDevicePage::SendWaitSetClick, "0.3", "0.3"},
      {&TDevicePage::Ratio, &TDevicePage::RatioSetClick, "7", "7"},
      {&TDevicePage::Zeku17Time, &TDevicePage::TimeSetClick, "21:05:33", nullptr},
  };
  form->TabbedNotebook1.SetPage(kPageDevice);
  for (const Row& row : rows) {
    (form->DevicePage.*row.edit).SetText(row.text);
    // Each setter's session must end before the next click, because the engine refuses a request
    // while one is running.
    ASSERT_NO_FATAL_FAILURE(Click([&] { (form->DevicePage.*row.click)(); })) << row.text;
  }
  // With the edits blank, a matching text below can only have come from the unit's reply.
  for (const Row& row : rows) (form->DevicePage.*row.edit).SetText("");

  ASSERT_NO_FATAL_FAILURE(Click([&] { form->DevicePage.GetSysClick(&form->DevicePage.GetSys); }));
  for (const Row& row : rows)
    if (row.readBack) { EXPECT_EQ((form->DevicePage.*row.edit).Text(), row.readBack) << (form->DevicePage.*row.edit).Name(); }
  // The unit's clock runs on: the minute is certain, the seconds are not.
  EXPECT_TRUE(form->DevicePage.Zeku17Time.Text().starts_with("21:0")) << form->DevicePage.Zeku17Time.Text();
}

TEST_F(RoundTripTest, EasySettingTransferThenInformationShowsTheSameLines) {
  // The maker "M" ties these rows to the ComboTv choice below. Codes ending in "*" are listed as
  // ROM and those ending in "#" as RAM, so Power gives "10ROM" and Up gives "05RAM".
  form->DataPage.ListBox.Add("M TV2 1 CODE Power 10*");
  form->DataPage.ListBox.Add("M TV2 2 CODE Up 05#");
  form->OperationPage.ComboTv.SetText("M");

  // Two runs of the easy setting: day and time, presses, back to the timer page, append.
  struct Run {
    const char* time;
    int day;  // ListWeek item
    std::vector<TButton TOperationPage::*> presses;
  };
  const Run runs[] = {{"06:00", 18, {&TOperationPage::TvPower, &TOperationPage::VolUp}},  // 毎日
                      {"21:30", 11, {&TOperationPage::VolUp}}};                         // 毎週日曜
  for (const Run& run : runs) {
    form->TabbedNotebook1.SetPage(kPageTimer);
    form->TimerPage.ListWeek.SetItemIndex(run.day);
    form->TimerPage.TimerTime.SetText(run.time);
    form->Dispatch([&] { form->TimerPage.EasySetStartClick(); });
    ASSERT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
    // Each press adds one entry under the chosen day and time, so the first run's two presses
    // become two lines when appended.
    for (auto button : run.presses) form->Dispatch([&] { form->OperationPage.TvClick(&(form->OperationPage.*button)); });
    EXPECT_EQ(test::U8(form->MsgOut.Caption()), "次の指示を入力して下さい");
    form->TabbedNotebook1.SetPage(kPageTimer);
    form->Dispatch([&] { form->TimerPage.EasyAppendClick(); });
  }
  // A copy, since the list is cleared before the read back.
  const std::vector<std::string> sent = form->TimerPage.ListTimer.Items();
  std::vector<std::string> expected;
  // The list holds Shift-JIS, so the UTF-8 literals are converted before comparing.
  for (const char* line : {"06:00 10ROM 毎日", "06:00 05RAM 毎日", "21:30 05RAM 毎週日曜"}) expected.push_back(Sjis(line));
  ASSERT_EQ(sent, expected);

  ASSERT_NO_FATAL_FAILURE(Click([&] { form->TimerPage.TimerSendClick(); }));
  // Lines sharing a day and time share one time block: "*0600*" is followed by both "*10*" and
  // "*05#". The daily block has only the four time digits, while the Sunday one puts "10" before
  // 2130, giving "*102130*".
  EXPECT_NE(test::ReadBytes(dir.File("sim.log")).find("\"cmd\":\"##999999#*0600**10**05#*102130**05#\""),
            std::string::npos)
      << test::ReadBytes(dir.File("sim.log"));

  form->TimerPage.ListTimer.Clear();
  ASSERT_NO_FATAL_FAILURE(Click([&] { form->DevicePage.GetSysClick(&form->TimerPage.GetSysTimer); }));
  EXPECT_EQ(form->TimerPage.ListTimer.Items(), sent);

  // An empty list clears the unit's schedule.
  form->TimerPage.ListTimer.Clear();
  ASSERT_NO_FATAL_FAILURE(Click([&] { form->TimerPage.TimerSendClick(); }));
  // Without this line the list would already be empty, and the last check would pass even if the
  // reading changed nothing.
  form->TimerPage.ListTimer.Add("stale");
  ASSERT_NO_FATAL_FAILURE(Click([&] { form->DevicePage.GetSysClick(&form->TimerPage.GetSysTimer); }));
  EXPECT_TRUE(form->TimerPage.ListTimer.Items().empty());
}

}  // namespace
}  // namespace zecon
