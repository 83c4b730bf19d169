// SPDX-License-Identifier: GPL-3.0-or-later
// The seven setters of the device page: the command each builds from its
// edit, the refusals and what the edit shows afterwards, and the handlers'
// order of check, busy test and send.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/files/Errors.h"
#include "core/device/DeviceParameters.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

// Checks the device page's settings in two layers. A table first runs the setter functions alone,
// each turning an edit's text into a command or a refusal, plus an optional replacement text for
// the edit. The handler tests then click through the form and follow the result to the port, the
// status line and the edit. They also fix the order in which a handler works: the text is checked
// first, then the busy state, and only then is anything sent.
struct SetterCase {
  const char* name;
  std::function<TSetterResult(const std::string&)> setter;
  std::string text;
  std::optional<std::string> command;  // nullopt: refused
  std::string refusal;                 // UTF-8
  // With nullopt the edit keeps what the user typed; a value replaces it, as when "8" comes back
  // as "08".
  std::optional<std::string> editText;
};

// GoogleTest finds this overload by its signature and prints the case name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class SetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SetterTest, BuildsTheCommandOrRefuses) {
  const SetterCase& c = GetParam();
  TSetterResult r = c.setter(c.text);
  // Both sides are optionals, so a refused text must give no command at all; an empty string would
  // not match.
  EXPECT_EQ(r.Command, c.command);
  EXPECT_EQ(U8(r.Refusal), c.refusal);
  EXPECT_EQ(r.EditText, c.editText);
}

const auto Date = DateCommand;
const auto Time = TimeCommand;
const auto Adjust = ClockAdjustCommand;
// The real function takes the fallback password as a second argument; fixing it here gives the
// one-argument shape the table needs.
TSetterResult Password(const std::string& t) { return PasswordCommand(t, "8065"); }
const auto Answer = AnswerTimeCommand;
const auto Wait = SendWaitCommand;
const auto Ratio = RatioCommand;

const std::string kDate = "日付指定に誤りがあります";
const std::string kTime = "時刻指定に誤りがあります";
const std::string kAdjust = "-9.9～+9.9の範囲で入力して下さい";
const std::string kFour = "4桁で入力して下さい";
const std::string kAnswer = "01～19で入力して下さい";
const std::string kWait = "0.1～0.9で入力して下さい";
const std::string kRatio = "0～9で入力して下さい";
const std::nullopt_t kNone = std::nullopt;

// Reading the table: a clock adjustment is "E4" for plus or "E5" for minus followed by the two
// digits, so "+1.5" gives "E415" and "-0.3" gives "E503". A wait sends its tenths, "0.1" becoming
// "E21". Letters are not refused in the numeric setters but replaced by a default: "E400" for the
// adjustment, "E008" for the answer time, "E25" for the wait, "E32" for the ratio and the fallback
// for the password. An empty text is refused instead, except for the answer time, which has a test
// of its own below.
INSTANTIATE_TEST_SUITE_P(
    Setters, SetterTest,
    ::testing::Values(
        SetterCase{"Date", Date, "1996/05/12", "**19960512*", "", kNone},
        SetterCase{"DateShortMonth", Date, "1996/5/12", kNone, kDate, kNone},
        SetterCase{"DateTwoDigitYear", Date, "96/05/12", kNone, kDate, kNone},
        SetterCase{"DateWithDashes", Date, "1996-05-12", kNone, kDate, kNone},
        SetterCase{"DateEmpty", Date, "", kNone, kDate, kNone},
        SetterCase{"DateCutShort", Date, "1996/05/1", kNone, kDate, kNone},
        // "*" would end the command early and "10*" would reach the unit as a ROM code.
        SetterCase{"DateWithAStar", Date, "1996/0*/10", kNone, kDate, kNone},
        SetterCase{"DateWithAHandshakeLetter", Date, "1996/05/1Q", kNone, kDate, kNone},
        SetterCase{"Time", Time, "07:05:33", "**070533*", "", kNone},
        SetterCase{"TimeOneDigitHour", Time, "7:05:33", kNone, kTime, kNone},
        SetterCase{"TimeWithAStar", Time, "12:1*:10", kNone, kTime, kNone},
        SetterCase{"AdjustPlus", Adjust, "+1.5", "E415", "", kNone},
        SetterCase{"AdjustMinus", Adjust, "-0.3", "E503", "", kNone},
        SetterCase{"AdjustNineNine", Adjust, "9.9", "E499", "", kNone},
        SetterCase{"AdjustMinusNineNine", Adjust, "-9.9", "E599", "", kNone},
        SetterCase{"AdjustPlusZero", Adjust, "+0.0", "E400", "", kNone},
        SetterCase{"AdjustNotANumber", Adjust, "abc", "E400", "", kNone},
        SetterCase{"AdjustTenFive", Adjust, "10.5", kNone, kAdjust, kNone},
        SetterCase{"AdjustPointFive", Adjust, ".5", kNone, kAdjust, kNone},
        // Nothing after the point, or a sign in place of the tenths digit.
        SetterCase{"AdjustFivePoint", Adjust, "5.", kNone, kAdjust, kNone},
        SetterCase{"AdjustFivePointMinus", Adjust, "5.-", kNone, kAdjust, kNone},
        SetterCase{"AdjustTwoSigns", Adjust, "--.5", kNone, kAdjust, kNone},
        SetterCase{"AdjustEmpty", Adjust, "", kNone, kAdjust, kNone},
        SetterCase{"Password", Password, "1234", "P1234", "", "1234"},
        SetterCase{"PasswordWithALetter", Password, "12a4", "P8065", "", "8065"},
        SetterCase{"PasswordThreeDigits", Password, "123", kNone, kFour, "123"},
        SetterCase{"PasswordSignAndThreeDigits", Password, "+123", kNone, kFour, "+123"},
        SetterCase{"PasswordEmpty", Password, "", kNone, kFour, ""},
        SetterCase{"AnswerEight", Answer, "8", "E008", "", "08"},
        SetterCase{"AnswerNineteen", Answer, "19", "E019", "", "19"},
        SetterCase{"AnswerTwenty", Answer, "20", kNone, kAnswer, "08"},
        SetterCase{"AnswerZero", Answer, "0", kNone, kAnswer, "08"},
        SetterCase{"AnswerNotANumber", Answer, "x", "E008", "", "08"},
        // The unit takes two digits, not a sign.
        SetterCase{"AnswerWithPlus", Answer, "+8", "E008", "", "08"},
        SetterCase{"WaitOne", Wait, "0.1", "E21", "", kNone},
        SetterCase{"WaitZero", Wait, "0.0", kNone, kWait, "0.5"},
        SetterCase{"WaitOneSecond", Wait, "1.0", kNone, kWait, "0.5"},
        SetterCase{"WaitPointOnly", Wait, "0.", kNone, kWait, "0.5"},
        SetterCase{"WaitNotANumber", Wait, "abc", "E25", "", kNone},
        SetterCase{"WaitEmpty", Wait, "", kNone, kWait, "0.5"},
        SetterCase{"Ratio", Ratio, "4", "E34", "", "4"},
        SetterCase{"RatioNotANumber", Ratio, "x", "E32", "", "2"},
        // "E3" alone is no command the unit can take.
        SetterCase{"RatioEmpty", Ratio, "", kNone, kRatio, ""},
        SetterCase{"RatioLoneSign", Ratio, "-", kNone, kRatio, "-"}));

// Unlike the other setters, this one throws on an empty text instead of returning a refusal, so
// the case cannot stand in the table.
TEST(AnswerTimeTest, EmptyTextIsNotAnInteger) {
  try {
    AnswerTimeCommand("");
    // Reached only when nothing was thrown; an exception of another type passes the handler below
    // and fails the test as well.
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.what()), "'' は整数ではありません");
  }
}

// ---- The handlers ------------------------------------------------------------

class SetterHandlerTest : public FormTest {
 protected:
  // Runs the handler like a click and lets the session end; all bytes written.
  std::string Click(void (TDevicePage::*handler)()) {
    // Dispatch matters here: an exception from the handler ends up in platform.exceptions, where
    // the empty answer time test looks for it, instead of leaving the test body.
    form->Dispatch([&] { (form->DevicePage.*handler)(); });
    // One "A" per round answers whichever handshake is due. The limit of 30 rounds keeps a session
    // that does not end from hanging the test.
    for (int i = 0; i < 30 && form->Timer.Enabled(); ++i) {
      platform.port.Arrive("A");
      Tick();
    }
    return platform.port.TakeWritten();
  }
};

TEST_F(SetterHandlerTest, EachButtonSendsItsSettingAndClearsTheLine) {
  struct Row {
    // Pointers to members let one loop serve all the rows; they are bound to the form's device
    // page only where they are used.
    TEdit TDevicePage::*edit;
    void (TDevicePage::*click)();
    const char* text;
    const char* wire;
    const char* shown;
  };
  // Two rows enter "x" with different outcomes: the adjustment sends zero and leaves the "x"
  // standing, while the ratio sends its default and shows "2". The "Q" at the start of every wire
  // text is the opening handshake, not part of the command.
  const Row rows[] = {
      {&TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "1996/05/12", "Q**19960512*", "1996/05/12"},
      {&TDevicePage::Zeku17Time, &TDevicePage::TimeSetClick, "21:05:33", "Q**210533*", "21:05:33"},
      {&TDevicePage::TimeAdjS, &TDevicePage::TimeAdjSetClick, "x", "QE400", "x"},
      {&TDevicePage::PassWord, &TDevicePage::PassWordSetClick, "1234", "QP1234", "1234"},
      {&TDevicePage::AnsSec, &TDevicePage::AnsSecSetClick, "8", "QE008", "08"},
      {&TDevicePage::SendWait, &TDevicePage::SendWaitSetClick, "0.5", "QE25", "0.5"},
      {&TDevicePage::Ratio, &TDevicePage::RatioSetClick, "x", "QE32", "2"},
  };
  for (const Row& row : rows) {
    TEdit& edit = form->DevicePage.*row.edit;
    edit.SetText(row.text);
    // Without an old text, an empty status line afterwards would not prove that the handler
    // cleared it.
    form->MsgOut.SetCaption("old");
    EXPECT_EQ(Click(row.click), row.wire) << edit.Name();
    EXPECT_EQ(edit.Text(), row.shown) << edit.Name();
    EXPECT_EQ(Status(), "") << edit.Name();
    // Also catches a session that used up the rounds in Click without ending.
    EXPECT_FALSE(form->Timer.Enabled()) << edit.Name();
  }
  EXPECT_EQ(platform.beeps, 0);
}

TEST_F(SetterHandlerTest, RefusalGoesToTheStatusLineWithTheAlertAndNothingIsSent) {
  form->DevicePage.SendWait.SetText("1.0");
  EXPECT_EQ(Click(&TDevicePage::SendWaitSetClick), "");
  EXPECT_EQ(Status(), "0.1～0.9で入力して下さい");
  EXPECT_EQ(form->DevicePage.SendWait.Text(), "0.5");
  EXPECT_EQ(platform.beeps, 1);
  // The refusal comes so early that the port is not even opened.
  EXPECT_TRUE(platform.port.opened.empty());
}

TEST_F(SetterHandlerTest, CheckComesBeforeTheBusyTestAndBusyLeavesTheRunningCommand) {
  form->DevicePage.Zeku17Date.SetText("1996/05/12");
  // Dispatched directly instead of through Click, which would answer the handshakes and run the
  // session to its end.
  form->Dispatch([&] { form->DevicePage.DateSetClick(); });
  ASSERT_TRUE(form->Engine.SessionBusy());

  // 25 lies outside 01 to 19 while a session is running, so both objections apply; the range
  // message below shows which test comes first. The edit is reset to "08" all the same.
  form->DevicePage.AnsSec.SetText("25");
  form->Dispatch([&] { form->DevicePage.AnsSecSetClick(); });
  EXPECT_EQ(Status(), "01～19で入力して下さい");
  EXPECT_EQ(form->DevicePage.AnsSec.Text(), "08");

  // A valid ratio gets past the check and is stopped by the busy test instead.
  form->DevicePage.Ratio.SetText("7");
  form->Dispatch([&] { form->DevicePage.RatioSetClick(); });
  EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  // If the refused click had stored its command before testing for busy, "E37" would stand here
  // and the running session would send the wrong setting.
  EXPECT_EQ(form->Engine.CommandText.View(), "**19960512*");
}

TEST_F(SetterHandlerTest, EmptyAnswerTimeShowsTheConversionErrorAndSendsNothing) {
  form->DevicePage.AnsSec.SetText("");
  EXPECT_EQ(Click(&TDevicePage::AnsSecSetClick), "");
  // Fatal, because the next line indexes the first entry.
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], "'' は整数ではありません");
}

TEST_F(SetterHandlerTest, FallbackPasswordComesFromTheSettingsFile) {
  // Text with letters yields the fallback even when it is not four characters long, whereas the
  // three digits "123" are refused for their length.
  form->DevicePage.PassWord.SetText("ab");
  EXPECT_EQ(Click(&TDevicePage::PassWordSetClick), "QP8065") << "the default";
  // Written while the form already exists, so the click below passes only if the setting is read
  // at click time and not kept from start-up.
  ASSERT_TRUE(profile.WritePrivateProfileString("Device", "FallbackPassword", "4711"));
  // The first click replaced the edit's text with "8065", a valid password that would simply be
  // sent again; the letters have to be put back to reach the fallback.
  form->DevicePage.PassWord.SetText("ab");
  EXPECT_EQ(Click(&TDevicePage::PassWordSetClick), "QP4711");
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "4711");
}

}  // namespace
}  // namespace zecon::test
