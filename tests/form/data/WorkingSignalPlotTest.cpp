// SPDX-License-Identifier: GPL-3.0-or-later
// What the signal plot shows of the working signal: the values read from the
// signal text, the corrected values as applying the correction would make
// them, the message that stands instead of a plot; and on the form, the
// button and menu item that open the plot and the revision that tells the
// view when the working signal or its correction changed.
#include <gtest/gtest.h>

#include "form/shell/Menu.h"
#include "form/data/DataPageFixture.h"
#include "core/learning/SignalText.h"
#include "core/learning/WorkingSignalPlot.h"

namespace zecon {
namespace {

using test::U8;

struct PlotCase {
  const char* name;
  bool usable;
  std::string signal;
  std::string correction;
  std::vector<std::int32_t> values;
  std::vector<std::int32_t> corrected;
  std::string message;  // UTF-8; empty: a plot
};

void PrintTo(const PlotCase& c, std::ostream* os) { *os << c.name; }

class PlotSignalTest : public ::testing::TestWithParam<PlotCase> {};

TEST_P(PlotSignalTest, ValuesCorrectedValuesOrMessage) {
  const PlotCase& c = GetParam();
  const TSignalPlot plot = PlotSignal(c.usable, c.signal, Sjis(c.correction), 1100);
  EXPECT_EQ(U8(plot.Message), c.message);
  EXPECT_EQ(plot.Ok(), c.message.empty());
  EXPECT_EQ(plot.Values, c.values);
  EXPECT_EQ(plot.Corrected, c.corrected);
}

const std::string kNoData = "データが有りません";
const std::string kAbnormal = "データが異常です";
const std::string kInvalid = "補正するとデータが無効になります";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotSignalTest,
    ::testing::Values(
        PlotCase{"Plain", true, "2010FE01F4FF", "0", {32, 16, 500}, {}, ""},
        PlotCase{"NoEndMark", true, "0A0B", "0", {10, 11}, {}, ""},
        PlotCase{"AfterTheEndMarkIsNotPlotted", true, "0A0BFF1234", "0", {10, 11}, {}, ""},
        PlotCase{"FfInsideAnEscapeIsAValue", true, "FE00FF02FF", "0", {255, 2}, {}, ""},
        PlotCase{"OnlyTheEndMark", true, "FF", "0", {}, {}, ""},
        PlotCase{"CorrectedOverIt", true, "2010FE01F4FF", "3", {32, 16, 500}, {35, 13, 503}, ""},
        PlotCase{"NegativeCorrection", true, "FE00FF02FF", "-3", {255, 2}, {252, 5}, ""},
        PlotCase{"NotAnIntegerCountsAsZero", true, "0A0BFF", "1.5", {10, 11}, {}, ""},
        PlotCase{"NoData", false, "0A0BFF", "3", {}, {}, kNoData},
        PlotCase{"NoDataWhateverTheBufferHolds", false, "", "0", {}, {}, kNoData},
        PlotCase{"LowerCase", true, "0a0BFF", "0", {}, {}, kAbnormal},
        PlotCase{"ZeroValue", true, "0A00FF", "0", {}, {}, kAbnormal},
        PlotCase{"LastValueCutShort", true, "0A0B1", "0", {}, {}, kAbnormal},
        PlotCase{"EscapeCutShort", true, "0AFE12", "3", {}, {}, kAbnormal},
        PlotCase{"NotHexAtAll", true, "K10A0BFF", "0", {}, {}, kAbnormal},
        PlotCase{"CorrectionRefused", true, "FD01FF", "1", {253, 1}, {}, kInvalid},
        PlotCase{"EmptyCorrection", true, "0A0BFF", "", {10, 11}, {}, "'' は整数ではありません"},
        PlotCase{"LoneSign", true, "0A0BFF", "-", {10, 11}, {}, "'-' は整数ではありません"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotSignalRoom, ACorrectionThatWouldNotFitIsRefused) {
  // 550 values of FD: each takes the escape form once corrected up.
  std::string full;
  while (full.size() < 1100) full += "FD";
  const TSignalPlot plot = PlotSignal(true, full, "1", 1100);
  EXPECT_EQ(U8(plot.Message), kInvalid);
  EXPECT_EQ(plot.Values.size(), 550u);
  EXPECT_TRUE(PlotSignal(true, full, "1", 3300 + 2).Ok()) << "with the room for it";
}

TEST(PlotSignalRoom, TheLengthIsTheSumOfTheValues) {
  EXPECT_EQ(SignalLength({}), 0);
  EXPECT_EQ(SignalLength({32, 16, 500}), 548);
  EXPECT_EQ(SignalLength(std::vector<std::int32_t>(183, kMaxSignalValue)), 183LL * kMaxSignalValue);
}

TEST(ReadSignalValues, ReadsUpToTheEndMarkOrStopsAtAnAbnormalValue) {
  std::vector<std::int32_t> values{99};
  EXPECT_TRUE(ReadSignalValues("0A0BFE0123FF00", values));
  EXPECT_EQ(values, (std::vector<std::int32_t>{10, 11, 0x123}));
  EXPECT_FALSE(ReadSignalValues("0A0B00FF", values));
  EXPECT_EQ(values, (std::vector<std::int32_t>{10, 11}));
  EXPECT_TRUE(ReadSignalValues("", values));
  EXPECT_TRUE(values.empty());
}

class WorkingSignalPlotTest : public test::DataPageTest {
 protected:
  // True when the revision moved since the last call.
  bool Moved() {
    const std::uint64_t now = form->DataPage.WorkingSignalRevision();
    const bool moved = now != seen;
    seen = now;
    return moved;
  }
  std::uint64_t seen = 0;
};

TEST_F(WorkingSignalPlotTest, TheButtonAndTheMenuItemOpenThePlot) {
  EXPECT_EQ(U8(form->DataPage.DataPlot.Caption()), "波形");
  EXPECT_EQ(U8(form->DataPage.DataPlot.Hint()), "受信データの波形を表示します");
  Click(&TDataPage::DataPlotClick);
  EXPECT_EQ(platform.signalPlotShown, 1);
  EXPECT_TRUE(ClickMenuItem(*form, "KW1"));
  EXPECT_EQ(platform.signalPlotShown, 2);
  // Opening it changes nothing else.
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(platform.beeps, 0);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(WorkingSignalPlotTest, FollowsReceivingShowingCorrectingAndLearning) {
  Moved();
  EXPECT_EQ(U8(form->DataPage.WorkingSignalPlot().Message), kNoData);

  Receive("DAT2010FE01F4FF");
  EXPECT_TRUE(Moved()) << "received";
  EXPECT_EQ(form->DataPage.WorkingSignalPlot().Values, (std::vector<std::int32_t>{32, 16, 500}));

  form->DataPage.Hosei.SetText("3");
  EXPECT_TRUE(Moved()) << "correction typed";
  EXPECT_EQ(form->DataPage.WorkingSignalPlot().Corrected, (std::vector<std::int32_t>{35, 13, 503}));

  Click(&TDataPage::HoseiSetClick);
  EXPECT_TRUE(Moved()) << "correction applied";
  TSignalPlot applied = form->DataPage.WorkingSignalPlot();
  EXPECT_EQ(applied.Values, (std::vector<std::int32_t>{35, 13, 503}));
  EXPECT_TRUE(applied.Corrected.empty()) << "the box is back at 0";

  form->DataPage.ListBox.Add("M TV2 2 DATA None " + std::to_string(form->Signals.Store("0A0BFF")));
  form->DataPage.ListBox.SetItemIndex(0);
  Click(&TDataPage::DataDisp);
  EXPECT_TRUE(Moved()) << "a DATA line shown";
  EXPECT_EQ(form->DataPage.WorkingSignalPlot().Values, (std::vector<std::int32_t>{10, 11}));

  Click(&TDataPage::LearnClick);
  EXPECT_TRUE(Moved()) << "learning makes the buffer unusable";
  EXPECT_EQ(U8(form->DataPage.WorkingSignalPlot().Message), kNoData);
}

TEST_F(WorkingSignalPlotTest, StaysWhenNothingItShowsChanged) {
  HaveSignal("0A0BFF");
  Moved();
  form->WriteStatus(Sjis("何か"));
  form->DataPage.Comment.SetText("x");
  form->DataPage.Hosei.SetText("0");  // the text it had
  Click(&TDataPage::HoseiSetClick);  // refused: the value is 0
  EXPECT_FALSE(Moved());
}

TEST_F(WorkingSignalPlotTest, AFailedReceptionLeavesThePlotAsItWas) {
  HaveSignal("0A0BFF");
  Moved();
  Receive("DAT0A");  // too short: a time-out
  EXPECT_EQ(form->DataPage.WorkingSignalPlot().Values, (std::vector<std::int32_t>{10, 11}));
}

TEST_F(WorkingSignalPlotTest, PreviewsWhatApplyingWouldMake) {
  // The plot corrects into the room that applying has, so what it shows is
  // what HoseiSet then makes the working signal, refusals alike.
  std::string full;
  while (full.size() < 1098) full += "02";
  const struct {
    std::string signal;
    const char* correction;
  } cases[] = {
      {"0A0B0C0DFF", "2"},
      {"FE00FF02FF", "-3"},
      {full, "1"},  // fits the buffer only without its end mark
      {"FD01FF", "1"},
  };
  for (const auto& c : cases) {
    HaveSignal(c.signal);
    form->DataPage.Hosei.SetText(c.correction);
    const TSignalPlot preview = form->DataPage.WorkingSignalPlot();
    Click(&TDataPage::HoseiSetClick);
    if (preview.Ok()) {
      EXPECT_EQ(form->DataPage.WorkingSignalPlot().Values, preview.Corrected) << c.signal;
    } else {
      EXPECT_EQ(form->MsgOut.Caption(), preview.Message) << c.signal;
      EXPECT_EQ(form->DataPage.WorkingSignal.View(), c.signal) << c.signal;
    }
  }
}

}  // namespace
}  // namespace zecon
