// SPDX-License-Identifier: GPL-3.0-or-later
// The timer page's handlers: the start-time checks of the easy setting, the
// 60-line limit of an append, deleting up to the current line, the comment of
// a clicked line, and the transfer with its question, busy test and wire bytes.
#include <gtest/gtest.h>

#include "support/FormFixture.h"
#include "core/timer/TimerLine.h"

namespace zecon::test {
namespace {

struct StartCase {
  const char* text;
  const char* message;  // empty: accepted
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StartTimeTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTimeTest, ChecksTheStartTime) {
  std::optional<std::string_view> refusal = StartTimeRefusal(GetParam().text);
  EXPECT_EQ(refusal ? SjisToUtf8(*refusal) : std::string(), GetParam().message);
}

const char* kFormat = "時間の入力に誤りがあります(xx:xx)";
const char* kNotNumber = "数値以外が入力されています";
const char* kWrong = "時間の入力に誤りがあります";

INSTANTIATE_TEST_SUITE_P(
    Times, StartTimeTest,
    ::testing::Values(StartCase{"", "タイマーの開始時間を入力して下さい"}, StartCase{"7:30", kFormat},
                      StartCase{"07-30", kFormat}, StartCase{"07:300", kFormat}, StartCase{"0a:30", kNotNumber},
                      StartCase{"1-:00", kNotNumber}, StartCase{"24:00", kWrong}, StartCase{"12:60", kWrong},
                      StartCase{"-1:00", kWrong}, StartCase{"-0:30", kWrong},
                      // A sign passes the filter but makes a header the unit cannot read.
                      StartCase{"-0:00", kWrong}, StartCase{"+1:30", kWrong}, StartCase{"00:00", ""},
                      StartCase{"23:59", ""}));

class TimerPageTest : public FormTest {
 protected:
  void Fill(TListBox& list, int count, const char* utf8 = "07:30 10ROM 当日") {
    for (int i = 0; i < count; ++i) list.Add(Sjis(utf8));
  }
  std::vector<std::string> Shown(const TListBox& list) const {
    std::vector<std::string> out;
    for (const std::string& line : list.Items()) out.push_back(U8(line));
    return out;
  }
};

TEST_F(TimerPageTest, StartEmptiesTheRecordingShowsTheOperationPageAndTurnsCodeEntryOn) {
  form->TimerPage.ListEasy.Add("old");
  form->TabbedNotebook1.SetPage(kPageTimer);
  form->TimerPage.TimerTime.SetText("07:30");
  form->Dispatch([&] { form->TimerPage.EasySetStartClick(); });
  EXPECT_EQ(form->TimerPage.ListEasy.Count(), 0);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
  EXPECT_EQ(Status(), "実行順に操作してタイマーに戻して下さい");
  EXPECT_EQ(form->CodeEntryMode, 1);
  EXPECT_EQ(platform.beeps, 0);
}

TEST_F(TimerPageTest, RefusedStartChangesNothing) {
  form->TimerPage.ListEasy.Add("kept");
  form->TabbedNotebook1.SetPage(kPageTimer);
  form->TimerPage.TimerTime.SetText("24:00");
  form->Dispatch([&] { form->TimerPage.EasySetStartClick(); });
  EXPECT_EQ(Status(), "時間の入力に誤りがあります");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(form->TimerPage.ListEasy.Count(), 1);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageTimer);
  EXPECT_EQ(form->CodeEntryMode, 0);
}

TEST_F(TimerPageTest, AppendAddsAtTheEndUpToSixtyLines) {
  Fill(form->TimerPage.ListTimer, 50, "09:00 01ROM 毎日");
  Fill(form->TimerPage.ListEasy, 10, "06:00 02RAM 当日");
  form->CodeEntryMode = 1;
  form->Dispatch([&] { form->TimerPage.EasyAppendClick(); });
  ASSERT_EQ(form->TimerPage.ListTimer.Count(), 60);
  EXPECT_EQ(U8(form->TimerPage.ListTimer.Item(50)), "06:00 02RAM 当日") << "earlier times still go to the end";
  EXPECT_EQ(form->TimerPage.ListEasy.Count(), 0);
  EXPECT_EQ(form->CodeEntryMode, 1);

  form->TimerPage.ListTimer.Delete(59);
  form->TimerPage.ListTimer.Delete(58);
  Fill(form->TimerPage.ListEasy, 3);  // 58 + 3 = 61
  form->Dispatch([&] { form->TimerPage.EasyAppendClick(); });
  EXPECT_EQ(Status(), "登録できるのは６０個迄です");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 58);
  EXPECT_EQ(form->TimerPage.ListEasy.Count(), 3) << "kept for another try";
}

TEST_F(TimerPageTest, AppendLeavesTheListUnsortedAfterAnInformationRequest) {
  form->TimerPage.ListTimer.SetSorted(true);
  form->TimerPage.ListTimer.Add(Sjis("08:00 01ROM 当日"));
  form->TimerPage.ListEasy.Add(Sjis("06:00 02RAM 当日"));
  form->Dispatch([&] { form->TimerPage.EasyAppendClick(); });
  EXPECT_FALSE(form->TimerPage.ListTimer.Sorted());
  EXPECT_EQ(Shown(form->TimerPage.ListTimer), (std::vector<std::string>{"08:00 01ROM 当日", "06:00 02RAM 当日"}));
}

TEST_F(TimerPageTest, DeleteTakesTheSelectedLinesUpToTheCurrentOne) {
  for (const char* line : {"00:00 00ROM 当日", "01:00 01ROM 当日", "02:00 02ROM 当日", "03:00 03ROM 当日",
                           "04:00 04ROM 当日"})
    form->TimerPage.ListTimer.Add(Sjis(line));
  for (int i = 0; i < 5; ++i) form->TimerPage.ListTimer.SetSelected(i, true);
  form->TimerPage.ListTimer.SetItemIndex(2);

  platform.answers = {TMsgAnswer::Cancel};
  form->Dispatch([&] { form->TimerPage.TimerDelClick(); });
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 5);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "削除してもかまいませんか？");
  EXPECT_EQ(platform.boxes[0].caption, "削除");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::OkCancel);

  platform.answers = {TMsgAnswer::Ok};
  form->Dispatch([&] { form->TimerPage.TimerDelClick(); });
  EXPECT_EQ(Shown(form->TimerPage.ListTimer), (std::vector<std::string>{"03:00 03ROM 当日", "04:00 04ROM 当日"}));
}

TEST_F(TimerPageTest, DeleteWithoutASelectedCurrentLineAsksNothing) {
  Fill(form->TimerPage.ListTimer, 3);
  form->Dispatch([&] { form->TimerPage.TimerDelClick(); });  // no current line
  form->TimerPage.ListTimer.SetSelected(0, true);
  form->TimerPage.ListTimer.SetItemIndex(1);                   // current, but not selected
  form->Dispatch([&] { form->TimerPage.TimerDelClick(); });
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 3);
}

TEST_F(TimerPageTest, ClickingALineInEitherListShowsItsCodesComment) {
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "10ROM", "Lamp"));
  form->TimerPage.ListTimer.Add(Sjis("07:30 10ROM 毎週日曜"));
  form->TimerPage.ListEasy.Add(Sjis("07:30 10ROM 毎週日曜"));
  form->TimerPage.ListTimer.SetItemIndex(0);
  form->Dispatch([&] { form->TimerPage.TimerInfoDisp(); });
  EXPECT_EQ(Status(), "Lamp");
  form->MsgOut.SetCaption("");
  form->TimerPage.ListEasy.SetItemIndex(0);
  form->Dispatch([&] { form->TimerPage.TimerInfoDisp2(); });
  EXPECT_EQ(Status(), "Lamp");

  // A line whose code is neither ROM nor RAM, and no current line: the line stays.
  form->TimerPage.ListTimer.Add("bad");
  form->TimerPage.ListTimer.SetItemIndex(1);
  form->MsgOut.SetCaption("kept");
  form->Dispatch([&] { form->TimerPage.TimerInfoDisp(); });
  form->TimerPage.ListEasy.SetItemIndex(-1);
  form->Dispatch([&] { form->TimerPage.TimerInfoDisp2(); });
  EXPECT_EQ(Status(), "kept");
}

using TimerSendTest = TimerPageTest;

TEST_F(TimerSendTest, ListIsWrittenInOneTextAfterTheQuestion) {
  for (const char* line : {"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜"}) form->TimerPage.ListTimer.Add(Sjis(line));
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "タイマーデータを転送しますか？");
  EXPECT_EQ(platform.boxes[0].caption, "転送");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::OkCancel);
  EXPECT_EQ(Status(), "タイマーデータを転送しています");
  EXPECT_EQ(Finish(), "Q##999999#*0600**02#*100730**10*Q");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 2);
}

TEST_F(TimerSendTest, EmptyListClearsTheScheduleWithTheClearMarkAlone) {
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "タイマーデータをクリアしますか？");
  EXPECT_EQ(platform.boxes[0].caption, "転送");
  EXPECT_EQ(Finish(), "Q##999999#Q");
  EXPECT_EQ(form->Engine.CommandText.View(), "##999999#");
}

TEST_F(TimerSendTest, CancelSendsNothingEitherWay) {
  platform.answers = {TMsgAnswer::Cancel, TMsgAnswer::Cancel};
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  Fill(form->TimerPage.ListTimer, 1);
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  EXPECT_TRUE(platform.port.opened.empty());
  EXPECT_EQ(form->Engine.InfoBuffer.View(), "");
}

TEST_F(TimerSendTest, BusyAfterTheQuestionLeavesTheRunningSessionsTexts) {
  form->DevicePage.GetSysClick(&form->TimerPage.GetSysTimer);
  platform.port.TakeWritten();
  form->Engine.InfoBuffer.Set("running");
  Fill(form->TimerPage.ListTimer, 1);
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  EXPECT_EQ(platform.boxes.size(), 1u) << "asked first";
  EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  EXPECT_EQ(form->Engine.InfoBuffer.View(), "running");
  form->TimerPage.ListTimer.Clear();
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  EXPECT_EQ(form->Engine.CommandText.View(), "I");
}

TEST_F(TimerSendTest, ScheduleTooLongForTheBufferIsRefusedNotCut) {
  // Lines read from the unit are not limited; 300 lines with their own
  // headers need more than the 3,000 bytes of the buffer.
  for (int i = 0; i < 300; ++i) form->TimerPage.ListTimer.Add(Sjis(i % 2 ? "06:00 02RAM 毎日" : "07:00 03ROM 日曜"));
  form->Dispatch([&] { form->TimerPage.TimerSendClick(); });
  EXPECT_EQ(Status(), "タイマーデータが多すぎて転送出来ません");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_TRUE(platform.port.opened.empty());
}

}  // namespace
}  // namespace zecon::test
