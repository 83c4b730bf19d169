// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's small services: the numeric filter, the status line with its
// alert, and what a page change does to the status line and the press modes.
#include <gtest/gtest.h>

#include "core/text/NumFilter.h"
#include "support/FormFixture.h"

namespace zecon {
namespace {

TEST(NumFilter, AcceptsOnlyWellFormedNumbers) {
  struct Case {
    int flag;
    const char* text;
    const char* expected;
  } cases[] = {
      {1, "12", "12"},   {1, "-5", "-5"},   {1, "5-", "fb"},   {1, "1.5", "fb"},
      {1, "+", "+"},     {1, "", ""},       {1, " 1", "fb"},   {1, "1a", "fb"},
      {0, "0.5", "0.5"}, {0, "1.2.3", "fb"}, {0, "-0.3", "-0.3"}, {0, "1-2", "1-2"},
      {0, " 1", "fb"},   {0, ".", "."},     {2, "1.5", "1.5"}, {0, "\xE0\x82", "fb"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumFilter(c.flag, c.text, "fb"), c.expected) << c.flag << " '" << c.text << "'";
}

using ShellTest = test::FormTest;

TEST_F(ShellTest, ErrorOutBeepsOnlyWithSoundOn) {
  form->ErrorOut(Sjis("エラー"));
  EXPECT_EQ(Status(), "エラー");
  EXPECT_EQ(platform.beeps, 1);
  form->ErrorOut(Sjis("エラー"));
  EXPECT_EQ(platform.beeps, 2);
  form->EnvironmentPage.Sound.SetItemIndex(1);
  form->ErrorOut("x");
  EXPECT_EQ(Status(), "x");
  EXPECT_EQ(platform.beeps, 2);
  form->WriteStatus("plain");
  EXPECT_EQ(platform.beeps, 2);
}

TEST_F(ShellTest, PageChangeClearsTheStatusLineAndEndsModesLeavingOtherPages) {
  form->WriteStatus("text");
  form->TabbedNotebook1.SetPage(kPageOperation);  // already shown: no change at all
  EXPECT_EQ(Status(), "text");

  form->RegisterMode = form->CodeEntryMode = 1;
  form->TabbedNotebook1.SetPage(kPageTimer);  // leaving the operation page keeps the modes
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(form->RegisterMode, 1);
  EXPECT_EQ(form->CodeEntryMode, 1);

  form->TabbedNotebook1.SetPage(kPageData);  // leaving another page ends them
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(form->CodeEntryMode, 0);

  form->WriteStatus("text");
  form->RegisterMode = 1;
  form->TabbedNotebook1.SetPage(kPageOperation);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
}

// Escape ends a press mode where its presses are made: on the operation page.
TEST_F(ShellTest, EscapeOnTheOperationPageEndsBothPressModesAndTheirPrompt) {
  form->TimerPage.TimerTime.SetText("07:30");
  form->TabbedNotebook1.SetPage(kPageTimer);
  form->TimerPage.EasySetStartClick();
  ASSERT_EQ(form->CodeEntryMode, 1);
  ASSERT_EQ(Status(), "実行順に操作してタイマーに戻して下さい");
  form->RegisterMode = 1;
  form->OperationPageEscape();
  EXPECT_EQ(form->CodeEntryMode, 0);
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
  EXPECT_EQ(platform.beeps, 0);

  // Without a mode, a message on the line stays for the user to read.
  form->ErrorOut(Sjis("エラー"));
  form->OperationPageEscape();
  EXPECT_EQ(Status(), "エラー");

  // On another page a pending mode is not the key's business.
  form->CodeEntryMode = 1;
  form->TabbedNotebook1.SetPage(kPageTimer);
  form->WriteStatus("text");
  form->OperationPageEscape();
  EXPECT_EQ(form->CodeEntryMode, 1);
  EXPECT_EQ(Status(), "text");
}

TEST_F(ShellTest, DispatchShowsConversionErrorsInTheErrorBox) {
  form->Dispatch([] { StrToInt("abc"); });
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], "'abc' は整数ではありません");
}

TEST(StrToInt, ConvertsLikeTheRunTimeLibrary) {
  EXPECT_EQ(StrToInt("14"), 14);
  EXPECT_EQ(StrToInt("-3"), -3);
  EXPECT_EQ(StrToInt(" 7"), 7);
  EXPECT_EQ(StrToInt("$1F"), 31);
  for (const char* bad : {"", "abc", "1.5", "7 ", "99999999999", "+", "-"})
    EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace zecon
