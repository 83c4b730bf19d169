// SPDX-License-Identifier: GPL-3.0-or-later
// Code entry by button press: in the mode the easy setting starts, each press
// records the code registered to the button as a timer line, and the notebook's
// page changes end the mode as they should.
#include <gtest/gtest.h>

#include <functional>

#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using Press = std::function<void(TZeControll&)>;

// Exercises the mode in which a press on the operation page adds a line to the easy setting's list
// instead of sending. A press looks up the maker, panel and button number in the registry list,
// takes the code found there and joins it with the time and the day from the timer page. A table
// covers which registry lines count and where the user ends up when none does. The remaining tests
// follow the mode across page changes: starting it leads to the operation page and ends a pending
// registration, and entering that page again switches it off.
class CodeEntryTest : public FormTest {
 protected:
  CodeEntryTest() {
    form->DataPage.ListBox.SetSorted(true);
    // These texts are the makers that the first word of a registry line has to match, "M" for the
    // TV panels and "V" for the VTR.
    form->OperationPage.ComboTv.SetText("M");
    form->OperationPage.ComboVtr.SetText("V");
    form->TimerPage.ListWeek.SetItemIndex(18);  // 毎日
  }
  // Starts the easy setting from the timer page, as the user does.
  void Start(const char* time = "07:30") {
    form->TabbedNotebook1.SetPage(kPageTimer);
    form->TimerPage.TimerTime.SetText(time);
    form->Dispatch([&] { form->TimerPage.EasySetStartClick(); });
    // A fatal failure only leaves this helper, not the calling test, hence the
    // ASSERT_NO_FATAL_FAILURE around the calls.
    ASSERT_EQ(form->CodeEntryMode, 1);
  }
  std::vector<std::string> Recorded() const {
    std::vector<std::string> out;
    for (const std::string& line : form->TimerPage.ListEasy.Items()) out.push_back(U8(line));
    return out;
  }
};

struct EntryCase {
  const char* name;
  std::vector<std::string> lines;  // registry lines (a DATA line's slot need not exist: nothing is sent)
  int firstSend;
  Press press;
  std::vector<std::string> recorded;  // UTF-8
  std::string status;                 // UTF-8
  int page;                           // shown afterwards
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is not parameterized, so the parameter interface is mixed in and the set-up of
// the constructor is kept.
class CodeEntryCaseTest : public CodeEntryTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(CodeEntryCaseTest, RecordsTheButtonsCodeOrSaysWhyNot) {
  const EntryCase& c = GetParam();
  for (const std::string& line : c.lines) form->DataPage.ListBox.Add(line);
  form->EnvironmentPage.FirstSend.SetItemIndex(c.firstSend);
  ASSERT_NO_FATAL_FAILURE(Start());
  // Counted after the start, so that only beeps caused by the press are compared.
  const int beepsBefore = platform.beeps;
  form->Dispatch([&] { c.press(*form); });
  EXPECT_EQ(Recorded(), c.recorded);
  EXPECT_EQ(Status(), c.status);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), c.page);
  // The page tells success from failure: a recorded press stays on the operation page silently, a
  // rejected one goes back to the timer page with exactly one beep.
  EXPECT_EQ(platform.beeps - beepsBefore, c.page == kPageOperation ? 0 : 1);
  EXPECT_EQ(form->CodeEntryMode, 1) << "the mode stays on";
  EXPECT_EQ(platform.port.written, "") << "a recording press sends nothing";
  EXPECT_EQ(form->RegistryModified, 0);
}

// The power button is number 1 of panel TV2, and Ch1 is number 1 of TV1; the registry lines below
// address them that way.
void TvPower(TZeControll& f) { f.OperationPage.TvClick(&f.OperationPage.TvPower); }
void Ch1(TZeControll& f) { f.OperationPage.ChClick(&f.OperationPage.Ch1); }

// The first text means that no CODE line exists for the button, the second that there is one but
// its code does not have two digits.
const char* kNoCode = "送信データがCODEで設定されていません";
const char* kBadCode = "送信データが正しいCODEで設定されていません";
const char* kNext = "次の指示を入力して下さい";

// The mark after the digits picks the memory: "05*" is recorded as "05ROM" and "12#" as "12RAM".
// Makers are compared with their case, so "m" does not serve "M", and button numbers as a whole,
// so a line for button 10 does not answer for button 1. A CODE line with a bad code ends the
// search: "1*" is reported although a usable "02*" follows.
INSTANTIATE_TEST_SUITE_P(
    Presses, CodeEntryCaseTest,
    ::testing::Values(
        EntryCase{"RomCode", {"M TV2 1 CODE Power 05*"}, 1, TvPower, {"07:30 05ROM 毎日"}, kNext, kPageOperation},
        EntryCase{"CodeOverDataWhateverFirstSendSays",
                  {"M TV2 1 DATA None 0", "M TV2 1 CODE None 12#"}, 0, TvPower, {"07:30 12RAM 毎日"}, kNext,
                  kPageOperation},
        EntryCase{"OneDigitCode", {"M TV2 1 CODE None 5*"}, 1, TvPower, {}, kBadCode, kPageTimer},
        EntryCase{"ThreeDigitCode", {"M TV2 1 CODE None 123*"}, 1, TvPower, {}, kBadCode, kPageTimer},
        EntryCase{"OnlyTheFirstCodeLineCounts", {"M TV2 1 CODE A 1*", "M TV2 1 CODE B 02*"}, 1, TvPower, {},
                  kBadCode, kPageTimer},
        EntryCase{"OnlyData", {"M TV2 1 DATA None 0"}, 1, TvPower, {}, kNoCode, kPageTimer},
        EntryCase{"NoEntry", {}, 1, TvPower, {}, kNoCode, kPageTimer},
        EntryCase{"OtherMaker", {"m TV2 1 CODE None 05*"}, 1, TvPower, {}, kNoCode, kPageTimer},
        EntryCase{"Button1NotButton10", {"M TV1 10 CODE None 10*"}, 1, Ch1, {}, kNoCode, kPageTimer},
        EntryCase{"EmptyMakerNamesNoButton", {" TV2 1 CODE None 05*"}, 1,
                  [](TZeControll& f) {
                    // With no maker chosen, the registry line that starts with a blank would match
                    // if empty names were compared like others; the press has to fail instead.
                    f.OperationPage.ComboTv.SetText("");
                    f.OperationPage.TvClick(&f.OperationPage.TvPower);
                  },
                  {}, kNoCode, kPageTimer},
        EntryCase{"ChannelPadAddressingTheVtr", {"V VTR1 1 CODE None 33#"}, 1,
                  [](TZeControll& f) {
                    // Switches the channel pad over to the VTR, so that the same button is looked
                    // up as "V VTR1 1" and no longer under the TV's maker.
                    f.OperationPage.TvVtrClick();
                    f.OperationPage.ChClick(&f.OperationPage.Ch1);
                  },
                  {"07:30 33RAM 毎日"}, kNext, kPageOperation}));

TEST_F(CodeEntryTest, PressesInARowAppendInPressOrderWithTheDayChosenAtThatMoment) {
  form->DataPage.ListBox.Add("M TV2 1 CODE Power 10*");
  form->DataPage.ListBox.Add("M TV2 2 CODE Up 11*");
  form->TimerPage.ListWeek.SetItemIndex(11);  // 毎週日曜
  ASSERT_NO_FATAL_FAILURE(Start("21:00"));
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.VolUp); });
  // Changed between two presses without restarting the mode: the next line gets the new day, while
  // the earlier ones keep theirs.
  form->TimerPage.ListWeek.SetItemIndex(0);  // 当日
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  // The first code appears twice, so repeated presses are neither merged nor sorted.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"21:00 10ROM 毎週日曜", "21:00 11ROM 毎週日曜", "21:00 10ROM 当日"}));
  EXPECT_EQ(Status(), "次の指示を入力して下さい");
}

TEST_F(CodeEntryTest, ModeSurvivesTheTimerPageAndEndsWhenTheOperationPageIsEnteredAgain) {
  form->DataPage.ListBox.Add("M TV2 1 CODE Power 10*");
  ASSERT_NO_FATAL_FAILURE(Start());
  form->TabbedNotebook1.SetPage(kPageTimer);
  EXPECT_EQ(form->CodeEntryMode, 1);
  form->Dispatch([&] { form->TimerPage.EasyAppendClick(); });
  EXPECT_EQ(form->CodeEntryMode, 1);
  // The same page change that is harmless during the start ends the mode when it comes from
  // outside.
  form->TabbedNotebook1.SetPage(kPageOperation);
  EXPECT_EQ(form->CodeEntryMode, 0);
  // The next press sends again.
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  // The opening handshake is enough to show that the press sends again.
  EXPECT_EQ(platform.port.TakeWritten(), "Q");
  EXPECT_TRUE(form->TimerPage.ListEasy.Items().empty());
}

TEST_F(CodeEntryTest, StartingTheEasySettingEndsAPendingRegistration) {
  // Register-on-press mode is entered on the operation page and survives the
  // way to the timer page; the easy setting's page change ends it.
  form->RegisterMode = 1;
  form->TabbedNotebook1.SetPage(kPageTimer);
  // Makes sure the mode is still on here, so that the zero below can only come from starting the
  // easy setting.
  ASSERT_EQ(form->RegisterMode, 1);
  form->TimerPage.TimerTime.SetText("07:30");
  form->Dispatch([&] { form->TimerPage.EasySetStartClick(); });
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(form->CodeEntryMode, 1);
}

}  // namespace
}  // namespace zecon::test
