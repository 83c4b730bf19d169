// SPDX-License-Identifier: GPL-3.0-or-later
// The learning group through the form: the bytes of learning, receiving and
// the test send on the wire, what a reception that is no signal text leaves,
// the correction box with its arrows, and refusals while a session runs.
#include <gtest/gtest.h>

#include "form/data/DataPageFixture.h"

namespace zecon::test {
namespace {

using LearningTest = DataPageTest;

TEST_F(LearningTest, LearnPutsTheUnitIntoLearningWaitAndMarksNoData) {
  HaveSignal("0102FF");
  Click(&TDataPage::LearnClick);
  EXPECT_EQ(Status(), "信号を学習させて下さい");
  EXPECT_EQ(Indicator(), "データ無");
  EXPECT_EQ(Finish(), "QL99");
  // Nothing is read back: the progress text stays, the buffer is untouched.
  EXPECT_EQ(Status(), "信号を学習させて下さい");
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0102FF");
  EXPECT_FALSE(form->Engine.SessionBusy());

  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Status(), "データが受信されていません");
  EXPECT_EQ(platform.port.TakeWritten(), "");
}

TEST_F(LearningTest, DataRecMakesTheReplyTheWorkingSignal) {
  Receive("DAT0A1BFE0123FF\r\n");
  EXPECT_EQ(platform.port.TakeWritten(), "QD199");
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0A1BFE0123FF");
  EXPECT_EQ(Indicator(), "データ有");
  EXPECT_EQ(Status(), "データ受信が終了しました");
  EXPECT_EQ(platform.beeps, 0);
}

// A signal longer than the received data buffer: what fits is a signal text
// of its own (the cut falls between two values), yet it lacks the end of the
// learned one. It is refused, and the test send still carries the old signal.
TEST_F(LearningTest, ReceptionLongerThanTheBufferIsRefusedAndTheWorkingSignalKept) {
  std::string learned;
  while (learned.size() < form->DataPage.WorkingSignal.kCapacity + 2) learned += "0A";
  learned += "FF";
  HaveSignal("0102FF");
  Receive("DAT" + learned + "\r\n");
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_EQ(Status(), "データが長すぎます");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0102FF");
  EXPECT_EQ(Indicator(), "データ有");
  platform.port.TakeWritten();
  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Finish(), "QU990102FF99#Q");

  // A signal that just fills the buffer is whole, and taken.
  Receive("DAT" + learned.substr(learned.size() - form->DataPage.WorkingSignal.kCapacity) + "\r\n");
  EXPECT_EQ(Status(), "データ受信が終了しました");
  EXPECT_EQ(form->DataPage.WorkingSignal.Length(), form->DataPage.WorkingSignal.kCapacity);
}

class NoSignalTextTest : public DataPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoSignalTextTest, IsRefusedAndTheWorkingSignalKept) {
  for (const char* before : {"データ有", "データ無"}) {
    HaveSignal("0102FF");
    form->DataPage.SettingData.SetCaption(Sjis(before));
    platform.beeps = 0;
    Receive(GetParam());
    EXPECT_FALSE(form->Engine.SessionBusy());
    EXPECT_EQ(Status(), "データが異常です");
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0102FF");
    EXPECT_EQ(Indicator(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, NoSignalTextTest,
                         ::testing::Values("ADAT0A1B0CFF",    // a late handshake answer
                                           "DAT0A1B0Cz9FF",   // noise
                                           "DAT0a1b0cFF",     // lower case
                                           "DAT0A1B0C1",      // a value cut short
                                           "DAT0A000CFF"));  // a zero value

struct SendCase {
  const char* name;
  std::string signal;
  std::string hosei;
  std::string wire;       // empty: nothing sent
  std::string status;     // UTF-8, right after the click
  std::string exception;  // UTF-8
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class DataSendTest : public DataPageTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(DataSendTest, SendsTheWorkingSignalCorrectedByHosei) {
  const SendCase& c = GetParam();
  HaveSignal(c.signal);
  form->DataPage.Hosei.SetText(c.hosei);
  form->MsgOut.SetCaption("old");
  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Status(), c.status);
  EXPECT_EQ(platform.exceptions, c.exception.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.exception});
  EXPECT_EQ(Finish(), c.wire);
  // A test send never changes the working signal or the correction box.
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), c.signal);
  EXPECT_EQ(form->DataPage.Hosei.Text(), c.hosei);
  EXPECT_EQ(Indicator(), "データ有");
}

INSTANTIATE_TEST_SUITE_P(
    Corrections, DataSendTest,
    ::testing::Values(
        SendCase{"Zero", "2010FE01F4FF", "0", "QU992010FE01F4FF99#Q", "", ""},
        SendCase{"NotANumberCountsAsZero", "2010FE01F4FF", "a", "QU992010FE01F4FF99#Q", "", ""},
        SendCase{"DecimalCountsAsZero", "2010FE01F4FF", "1.5", "QU992010FE01F4FF99#Q", "", ""},
        SendCase{"PlusThree", "2010FE01F4FF", "3", "QU99230DFE01F7FF99#Q", "", ""},
        SendCase{"MinusThreeBackToTwoDigits", "FE00FF02FF", "-3", "QU99FC05FF99#Q", "", ""},
        SendCase{"CorrectionRefused", "FD01FF", "1", "", "補正するとデータが無効になります", ""},
        SendCase{"AbnormalSignal", "2000FF", "1", "", "データが異常です", ""},
        SendCase{"EmptyCorrection", "0102FF", "", "", "", "'' は整数ではありません"},
        SendCase{"LoneSign", "0102FF", "-", "", "", "'-' は整数ではありません"}),
    [](const auto& info) { return std::string(info.param.name); });

// A corrected copy may take what the send text holds (1,200 characters with
// "U99" and "99#") but becomes the working signal only within 1,100.
TEST_F(LearningTest, CorrectedTextMustFitWhereItGoes) {
  auto pairs = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "FD05";  // +1: FE00FE and 04, twice as long
    return s;
  };
  HaveSignal(pairs(140));  // 1,122 characters corrected
  form->DataPage.Hosei.SetText("1");
  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Finish().size(), 1 + 3 + 1122 + 3 + 1u);
  Click(&TDataPage::HoseiSetClick);
  EXPECT_EQ(Status(), "補正するとデータが無効になります");
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), pairs(140));
  EXPECT_EQ(form->DataPage.Hosei.Text(), "1");

  HaveSignal(pairs(150));  // 1,202 characters corrected
  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Status(), "補正するとデータが無効になります");
  EXPECT_EQ(Finish(), "");
}

struct ArrowCase {
  const char* name;
  std::string text;
  std::string up;
  std::string down;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class ArrowTest : public DataPageTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowTest, StepsWithinMinusNineToNine) {
  const ArrowCase& c = GetParam();
  form->DataPage.Hosei.SetText(c.text);
  Click(&TDataPage::HoseiUpClick);
  EXPECT_EQ(form->DataPage.Hosei.Text(), c.up);
  form->DataPage.Hosei.SetText(c.text);
  Click(&TDataPage::HoseiDownClick);
  EXPECT_EQ(form->DataPage.Hosei.Text(), c.down);
  EXPECT_TRUE(platform.exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, ArrowTest,
                         ::testing::Values(ArrowCase{"Zero", "0", "1", "-1"},
                                           ArrowCase{"TopStays", "9", "9", "8"},
                                           ArrowCase{"BottomStays", "-9", "-8", "-9"},
                                           ArrowCase{"NotANumber", "abc", "1", "-1"},
                                           ArrowCase{"AboveTheRange", "20", "9", "19"},
                                           ArrowCase{"BelowTheRange", "-20", "-19", "-9"},
                                           ArrowCase{"LeadingPlus", "+3", "4", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningTest, ArrowsOnAnEmptyOrSignOnlyTextShowTheConversionError) {
  for (const char* text : {"", "+", "-"}) {
    for (auto arrow : {&TDataPage::HoseiUpClick, &TDataPage::HoseiDownClick}) {
      platform.exceptions.clear();
      form->DataPage.Hosei.SetText(text);
      Click(arrow);
      EXPECT_EQ(platform.exceptions, std::vector<std::string>{"'" + std::string(text) + "' は整数ではありません"});
      EXPECT_EQ(form->DataPage.Hosei.Text(), text);
    }
  }
}

TEST_F(LearningTest, HoseiSetMakesTheCorrectedSignalTheWorkingSignal) {
  HaveSignal("2010FE01F4FF");
  form->DataPage.Hosei.SetText("3");
  Click(&TDataPage::HoseiSetClick);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "230DFE01F7FF");
  EXPECT_EQ(form->DataPage.Hosei.Text(), "0");
  EXPECT_EQ(Indicator(), "データ有");
  EXPECT_EQ(Status(), "");
  // +1 twice is +2 once.
  for (int i = 0; i < 2; ++i) {
    form->DataPage.Hosei.SetText("1");
    Click(&TDataPage::HoseiSetClick);
  }
  const std::string twice = form->DataPage.WorkingSignal.Str();
  HaveSignal("230DFE01F7FF");
  form->DataPage.Hosei.SetText("2");
  Click(&TDataPage::HoseiSetClick);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), twice);
  EXPECT_EQ(twice, "250BFE01F9FF");
  // With the box back at 0 the corrected signal is test-sent as it is.
  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Finish(), "QU99250BFE01F9FF99#Q");
}

struct RefusedCorrection {
  const char* name;
  const char* caption;
  std::string signal;
  std::string hosei;
  std::string status;
  int beeps;
};

void PrintTo(const RefusedCorrection& c, std::ostream* os) { *os << c.name; }

class HoseiSetRefusedTest : public DataPageTest, public ::testing::WithParamInterface<RefusedCorrection> {};

TEST_P(HoseiSetRefusedTest, LeavesSignalIndicatorAndBoxAsTheyWere) {
  const RefusedCorrection& c = GetParam();
  HaveSignal(c.signal);
  form->DataPage.SettingData.SetCaption(Sjis(c.caption));
  form->DataPage.Hosei.SetText(c.hosei);
  form->Engine.InfoBuffer.Set("info");
  Click(&TDataPage::HoseiSetClick);
  EXPECT_EQ(Status(), c.status);
  EXPECT_EQ(platform.beeps, c.beeps);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), c.signal);
  EXPECT_EQ(Indicator(), c.caption);
  EXPECT_EQ(form->DataPage.Hosei.Text(), c.hosei);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, HoseiSetRefusedTest,
    ::testing::Values(
        RefusedCorrection{"NoData", "データ無", "0102FF", "1", "データが有りません", 1},
        RefusedCorrection{"ZeroCorrection", "データ有", "0102FF", "0", "補正値がゼロのため補正しません", 0},
        RefusedCorrection{"NotANumberIsZero", "データ有", "0102FF", "x", "補正値がゼロのため補正しません", 0},
        RefusedCorrection{"OutOfRange", "データ有", "FD01FF", "1", "補正するとデータが無効になります", 1},
        RefusedCorrection{"NoEndAndCutShort", "データ有", "01020", "1", "データが異常です", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningTest, WhileASessionRunsNothingTouchesItsTexts) {
  form->DataPage.ListBox.Add("M TV2 1 DATA None " + std::to_string(form->Signals.Store("0A0BFF")));
  form->DataPage.ListBox.Add("M TV2 2 CODE None 02*");
  form->DataPage.ListBox.SetItemIndex(0);
  form->DataPage.TransNum.SetText("7");
  Click(&TDataPage::DataRecClick);  // "QCR": receives into the working signal
  ASSERT_TRUE(form->Engine.SessionBusy());
  HaveSignal("0102FF");
  form->DataPage.Hosei.SetText("1");
  form->Engine.InfoBuffer.Set("info");
  form->Engine.SendText.Set("send");

  using Handler = void (TDataPage::*)();
  for (Handler h : {&TDataPage::LearnClick, &TDataPage::DataRecClick, &TDataPage::DataSendClick,
                    &TDataPage::HoseiSetClick, &TDataPage::TransDataClick, &TDataPage::DataDisp}) {
    form->MsgOut.SetCaption("old");
    Click(h);
    EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  }
  EXPECT_EQ(form->Engine.CommandText.View(), "D199");
  EXPECT_EQ(form->Engine.SendText.View(), "send");
  EXPECT_EQ(form->Engine.InfoBuffer.View(), "info");
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0102FF");
  EXPECT_EQ(form->DataPage.Hosei.Text(), "1");
  EXPECT_EQ(form->DataPage.MakerBox.Text(), "") << "the list click showed nothing";
  EXPECT_EQ(Indicator(), "データ有");
  EXPECT_EQ(platform.port.TakeWritten(), "Q");

  // A session that receives nothing leaves the working signal free: a list
  // click shows its entry while a test send runs.
  form->Engine.RunSession();
  platform.port.Arrive("A");
  Tick();
  Tick(30);
  ASSERT_FALSE(form->Engine.SessionBusy());
  Click(&TDataPage::DataSendClick);
  ASSERT_TRUE(form->Engine.SessionBusy());
  Click(&TDataPage::DataDisp);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0A0BFF");
  EXPECT_EQ(form->DataPage.MakerBox.Text(), "M");
}

}  // namespace
}  // namespace zecon::test
