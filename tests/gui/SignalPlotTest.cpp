// SPDX-License-Identifier: GPL-3.0-or-later
// The signal plot rendered to an image: bar edges where the cumulative counts
// put them, marks high and spaces low, the corrected trace in its own colour,
// the message in place of a plot; hovering, zooming and panning; and the
// "波形" window following the working signal through the main window's link
// as a reception, a typed correction, applying it and a list click change it.
#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QLabel>
#include <QWheelEvent>

#include <cmath>
#include <optional>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "QtText.h"
#include "SignalPlot.h"
#include "SignalPlotWindow.h"
#include "gui/GuiTestSupport.h"
#include "core/learning/WorkingSignalPlot.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using gui::SignalPlot;

QImage Render(SignalPlot& plot) {
  QImage image(plot.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  plot.render(&image);
  return image;
}

bool Is(const QImage& image, int x, int y, const QColor& colour) {
  return image.pixelColor(x, y).rgb() == colour.rgb();
}

// Pixels of the colour, in the whole image or in one part of it.
int CountColour(const QImage& image, const QColor& colour, std::optional<QRect> part = std::nullopt) {
  const QRect r = part.value_or(image.rect()) & image.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += Is(image, x, y, colour);
  return n;
}

// Where the bars of the plot meet, read off the image along one row: the x of
// each pixel that is a mark's and follows one that is not (rising), and the
// reverse (falling).
struct Edges {
  std::vector<int> rising, falling;
};

Edges MarkEdges(const QImage& image, int y, int left, int right) {
  Edges edges;
  bool before = false;
  for (int x = left; x <= right; ++x) {
    const bool mark = Is(image, x, y, SignalPlot::markColour());
    if (mark && !before) edges.rising.push_back(x);
    if (!mark && before) edges.falling.push_back(x);
    before = mark;
  }
  if (before) edges.falling.push_back(right + 1);
  return edges;
}

// Where a count stands when the whole signal fills the plot area: in
// proportion to the total, from the area's left edge.
double ExpectedX(const QRectF& area, std::int64_t count, std::int64_t total) {
  return area.left() + static_cast<double>(count) * area.width() / static_cast<double>(total);
}

std::vector<std::int64_t> Cumulative(const std::vector<std::int32_t>& values) {
  std::vector<std::int64_t> starts{0};
  for (std::int32_t v : values) starts.push_back(starts.back() + v);
  return starts;
}

TSignalPlot Plot(std::vector<std::int32_t> values, int correction = 0, std::vector<std::int32_t> corrected = {}) {
  TSignalPlot plot;
  plot.Values = std::move(values);
  plot.Correction = correction;
  plot.Corrected = std::move(corrected);
  return plot;
}

const std::vector<std::int32_t> kValues{40, 20, 60, 30, 100, 50, 80};
const std::vector<std::int32_t> kCorrected{43, 17, 63, 27, 103, 47, 83};

class SignalPlotRenderTest : public ::testing::Test {
 protected:
  SignalPlotRenderTest() { plot.resize(600, 240); }
  int MidRow() const { return static_cast<int>(std::lround((plot.markLevel() + plot.spaceLevel()) / 2)); }
  QApplication& app = GuiApp();  // before the widget
  SignalPlot plot;
};

TEST_F(SignalPlotRenderTest, BarEdgesStandAtTheCumulativeCounts) {
  plot.showPlot(Plot(kValues));
  const QImage image = Render(plot);
  const QRectF area = plot.plotArea();
  const std::vector<std::int64_t> starts = Cumulative(kValues);
  const std::int64_t total = starts.back();

  const Edges edges = MarkEdges(image, MidRow(), static_cast<int>(area.left()) - 2, static_cast<int>(area.right()) + 2);
  // Marks are the odd-numbered values: the 1st, 3rd, ... begin at even indexes.
  ASSERT_EQ(edges.rising.size(), 4u);
  ASSERT_EQ(edges.falling.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(edges.rising[k], ExpectedX(area, starts[2 * k], total), 1.0) << "mark " << 2 * k + 1;
    EXPECT_NEAR(edges.falling[k], ExpectedX(area, starts[2 * k + 1], total), 1.0) << "mark " << 2 * k + 1;
  }
  // The whole signal fills the area.
  EXPECT_NEAR(ExpectedX(area, total, total), area.right(), 0.5);
  EXPECT_DOUBLE_EQ(plot.viewSpan(), static_cast<double>(total));
}

TEST_F(SignalPlotRenderTest, MarksStandHighAndSpacesLieLow) {
  plot.showPlot(Plot(kValues));
  const QImage image = Render(plot);
  const QRectF area = plot.plotArea();
  const std::vector<std::int64_t> starts = Cumulative(kValues);
  const int high = static_cast<int>(std::lround(plot.markLevel())) + 1;
  const int low = static_cast<int>(std::lround(plot.spaceLevel())) - 1;
  for (std::size_t i = 0; i < kValues.size(); ++i) {
    const int x = static_cast<int>(std::lround(ExpectedX(area, starts[i], starts.back()) +
                                               ExpectedX(area, starts[i + 1], starts.back()))) / 2;
    if (i % 2 == 0) {
      EXPECT_TRUE(Is(image, x, high, SignalPlot::markColour())) << "mark " << i + 1 << " reaches up";
      EXPECT_TRUE(Is(image, x, low, SignalPlot::markColour())) << "mark " << i + 1 << " stands on the base";
    } else {
      EXPECT_TRUE(Is(image, x, low, SignalPlot::spaceColour())) << "space " << i + 1 << " lies low";
      EXPECT_FALSE(Is(image, x, MidRow(), SignalPlot::markColour())) << "space " << i + 1;
      EXPECT_FALSE(Is(image, x, high, SignalPlot::spaceColour())) << "space " << i + 1;
    }
  }
}

TEST_F(SignalPlotRenderTest, TheCorrectedTraceIsDrawnInItsColourOnlyWithACorrection) {
  plot.showPlot(Plot(kValues));
  EXPECT_EQ(CountColour(Render(plot), SignalPlot::correctedColour()), 0);

  plot.showPlot(Plot(kValues, 3, kCorrected));
  const QImage image = Render(plot);
  EXPECT_GT(CountColour(image, SignalPlot::correctedColour()), 0);
  // Its upright strokes cross the middle row where the corrected values meet.
  const QRectF area = plot.plotArea();
  const std::vector<std::int64_t> starts = Cumulative(kCorrected);
  const std::int64_t total = Cumulative(kValues).back();  // the view is the working signal's
  for (std::size_t k = 1; k < kCorrected.size(); ++k) {
    const int expected = static_cast<int>(std::lround(ExpectedX(area, starts[k], total)));
    bool found = false;
    for (int x = expected - 2; x <= expected + 2; ++x) found = found || Is(image, x, MidRow(), SignalPlot::correctedColour());
    EXPECT_TRUE(found) << "edge " << k << " near x " << expected;
  }
  // The working bars stay beneath it.
  const std::vector<std::int64_t> working = Cumulative(kValues);
  for (std::size_t i = 0; i < kValues.size(); i += 2) {
    const int centre = static_cast<int>(std::lround((ExpectedX(area, working[i], total) + ExpectedX(area, working[i + 1], total)) / 2));
    EXPECT_TRUE(Is(image, centre, MidRow(), SignalPlot::markColour())) << "mark " << i + 1;
  }
  EXPECT_NE(plot.summary().indexOf(QStringLiteral("補正 +3 後の合計 383 カウント")), -1) << plot.summary().toStdString();
}

TEST_F(SignalPlotRenderTest, AMessageStandsInPlaceOfThePlot) {
  for (const char* message : {"補正するとデータが無効になります", "データが異常です", "データが有りません"}) {
    TSignalPlot refused = Plot(kValues, 1);
    refused.Message = Sjis(message);
    plot.showPlot(refused);
    const QImage image = Render(plot);
    EXPECT_EQ(CountColour(image, SignalPlot::markColour()), 0) << message;
    EXPECT_EQ(CountColour(image, SignalPlot::correctedColour()), 0) << message;
    // The text is drawn in the middle, and read out as the plot's description.
    int ink = 0;
    const QColor text = plot.palette().color(QPalette::Text);
    for (int x = 0; x < image.width(); ++x) ink += Is(image, x, image.height() / 2, text) || image.pixelColor(x, image.height() / 2).lightness() < 128;
    EXPECT_GT(ink, 0) << message;
    EXPECT_EQ(plot.accessibleDescription(), QString::fromUtf8(message));
    EXPECT_EQ(plot.summary(), QString::fromUtf8(message));
    EXPECT_EQ(plot.valueAt(plot.plotArea().center()), -1) << "nothing to hover";
  }
}

TEST_F(SignalPlotRenderTest, TheNumbersAreReadOutAsItsDescription) {
  plot.showPlot(Plot(kValues));
  EXPECT_EQ(plot.accessibleName(), QStringLiteral("波形"));
  EXPECT_EQ(plot.accessibleDescription(), QStringLiteral("値の数 7、合計 380 カウント"));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&plot);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Chart);
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("値の数 7、合計 380 カウント"));
  plot.showPlot(Plot(kValues, -2, {38, 22, 58, 32, 98, 52, 78}));
  EXPECT_EQ(plot.accessibleDescription(), QStringLiteral("値の数 7、合計 380 カウント。補正 -2 後の合計 378 カウント"));
}

TEST_F(SignalPlotRenderTest, AnEmptySignalDrawsNoBars) {
  plot.showPlot(Plot({}));
  const QImage image = Render(plot);
  EXPECT_EQ(CountColour(image, SignalPlot::markColour(), plot.plotArea().toAlignedRect()), 0);
  EXPECT_EQ(plot.accessibleDescription(), QStringLiteral("値の数 0、合計 0 カウント"));
  EXPECT_EQ(plot.valueAt(plot.plotArea().center()), -1);
  plot.zoom(0.5, plot.plotArea().center().x());
  plot.pan(10);
  EXPECT_EQ(plot.viewSpan(), 0);
}

// A signal text of 1,100 characters, the most the working signal holds: 550
// values of two digits, spread over 8 to 240 so that a correction of up to 8
// either way keeps them valid and two digits wide.
std::string LongSignalText() {
  std::string text;
  unsigned seed = 12345;
  while (text.size() < 1100) {
    seed = seed * 1103515245u + 12345u;
    const int value = 8 + static_cast<int>((seed >> 16) % 233);
    text += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper().toStdString();
  }
  return text;
}

TEST_F(SignalPlotRenderTest, FitsASignalOf1100Characters) {
  const TSignalPlot whole = PlotSignal(true, LongSignalText(), "0", 1100);
  ASSERT_TRUE(whole.Ok()) << whole.Message;
  ASSERT_EQ(whole.Values.size(), 550u);
  plot.showPlot(whole);
  const QImage image = Render(plot);
  const QRectF area = plot.plotArea();
  const std::int64_t total = SignalLength(whole.Values);
  EXPECT_DOUBLE_EQ(plot.viewStart(), 0);
  EXPECT_DOUBLE_EQ(plot.viewSpan(), static_cast<double>(total));
  // The first mark begins at the left edge; the last one, the 549th value, is
  // drawn where it begins, short of the right edge.
  EXPECT_TRUE(Is(image, static_cast<int>(std::lround(area.left())), MidRow(), SignalPlot::markColour()));
  const int lastMark = static_cast<int>(std::lround(ExpectedX(area, plot.startOf(548), total)));
  EXPECT_LT(lastMark, area.right());
  EXPECT_TRUE(Is(image, lastMark, MidRow(), SignalPlot::markColour()));
  EXPECT_EQ(plot.valueAt(QPointF(area.left() + 0.5, MidRow())), 0);
  EXPECT_EQ(plot.accessibleDescription(), QStringLiteral("値の数 550、合計 %1 カウント").arg(total));

  // With a correction (into the room of the work text: the buffer has none
  // left for it) the trace runs over the whole.
  const TSignalPlot corrected = PlotSignal(true, LongSignalText(), "5", 3000);
  ASSERT_TRUE(corrected.Ok()) << corrected.Message;
  plot.showPlot(corrected);
  const QImage overlaid = Render(plot);
  const int right = static_cast<int>(std::lround(area.right())) - 1;
  bool nearTheEnd = false;
  for (int y = 0; y < overlaid.height(); ++y)
    for (int x = right - 20; x <= right; ++x) nearTheEnd = nearTheEnd || Is(overlaid, x, y, SignalPlot::correctedColour());
  EXPECT_TRUE(nearTheEnd);
}

TEST_F(SignalPlotRenderTest, HoveringABarTellsItsPlaceValueAndKind) {
  plot.showPlot(Plot(kValues, 3, kCorrected));
  plot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
  QSignalSpy hovered(&plot, &SignalPlot::hoverChanged);
  const QRectF area = plot.plotArea();
  const auto centreOf = [&](int index) {
    return QPoint(static_cast<int>(std::lround((plot.xOfCount(plot.startOf(index)) + plot.xOfCount(plot.startOf(index + 1))) / 2)),
                  MidRow());
  };
  const struct {
    int index;
    QString text;
  } cases[] = {
      {0, QStringLiteral("1 番目の値（マーク）: 40 カウント、位置 0～40、補正後 43 カウント")},
      {1, QStringLiteral("2 番目の値（スペース）: 20 カウント、位置 40～60、補正後 17 カウント")},
      {6, QStringLiteral("7 番目の値（マーク）: 80 カウント、位置 300～380、補正後 83 カウント")},
  };
  for (const auto& c : cases) {
    QTest::mouseMove(&plot, centreOf(c.index));
    ASSERT_FALSE(hovered.isEmpty()) << c.index;
    EXPECT_EQ(hovered.last().at(0).toString(), c.text);
  }
  // Off the bars (in the header) nothing is hovered.
  QTest::mouseMove(&plot, QPoint(static_cast<int>(area.center().x()), 2));
  EXPECT_EQ(hovered.last().at(0).toString(), QString());
}

void Wheel(QWidget* widget, QPointF at, int notches) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

TEST_F(SignalPlotRenderTest, TheWheelZoomsAboutThePointerAndDraggingPans) {
  plot.showPlot(Plot(kValues));
  plot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
  const double all = plot.viewSpan();
  const double x = plot.xOfCount(100);
  Wheel(&plot, QPointF(x, MidRow()), 2);
  EXPECT_LT(plot.viewSpan(), all);
  EXPECT_NEAR(plot.countAtX(x), 100, 0.5) << "the count under the pointer stays under it";
  // The closer view draws the bars wider, with their edges where the counts say.
  const QImage image = Render(plot);
  const QRectF area = plot.plotArea();
  const Edges edges = MarkEdges(image, MidRow(), static_cast<int>(area.left()), static_cast<int>(area.right()));
  // The first mark is cut by the view's left edge; the second, the third
  // value, begins at count 60.
  ASSERT_GE(edges.rising.size(), 2u);
  EXPECT_EQ(edges.rising[0], static_cast<int>(area.left()));
  EXPECT_NEAR(edges.rising[1], area.left() + (60 - plot.viewStart()) * area.width() / plot.viewSpan(), 1.0);

  // Dragging to the left brings later counts into view.
  const double start = plot.viewStart();
  const QPoint from(static_cast<int>(area.center().x()), MidRow());
  QTest::mousePress(&plot, Qt::LeftButton, {}, from);
  QTest::mouseMove(&plot, from - QPoint(60, 0));
  QTest::mouseRelease(&plot, Qt::LeftButton, {}, from - QPoint(60, 0));
  EXPECT_NEAR(plot.viewStart(), start + 60 * plot.viewSpan() / area.width(), 0.01);

  // Never past either end, never closer than a count per 16 pixels, never wider than the signal.
  for (int i = 0; i < 40; ++i) Wheel(&plot, QPointF(x, MidRow()), 1);
  EXPECT_NEAR(plot.viewSpan(), area.width() / 16, 1e-9);
  plot.pan(-10000);
  EXPECT_EQ(plot.viewStart(), 0);
  plot.pan(10000);
  EXPECT_NEAR(plot.viewStart() + plot.viewSpan(), all, 1e-9);
  for (int i = 0; i < 40; ++i) Wheel(&plot, QPointF(x, MidRow()), -1);
  EXPECT_DOUBLE_EQ(plot.viewSpan(), all);
  EXPECT_DOUBLE_EQ(plot.viewStart(), 0);
}

TEST_F(SignalPlotRenderTest, KeysZoomPanAndFit) {
  plot.showPlot(Plot(kValues));
  plot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
  const double all = plot.viewSpan();
  QTest::keyClick(&plot, Qt::Key_Plus);
  EXPECT_LT(plot.viewSpan(), all);
  const double start = plot.viewStart();
  QTest::keyClick(&plot, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_GT(plot.viewStart(), start);
  QTest::keyClick(&plot, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_NEAR(plot.viewStart(), start, 1e-9);
  QTest::keyClick(&plot, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(plot.viewSpan(), all);
  QTest::keyClick(&plot, Qt::Key_Plus);
  QTest::mouseDClick(&plot, Qt::LeftButton, {}, plot.plotArea().center().toPoint());
  EXPECT_DOUBLE_EQ(plot.viewSpan(), all) << "a double click fits the whole";
}

// Without a mouse the arrow keys go from value to value: the status line and
// the description a screen reader reads tell the value, and the view follows.
TEST_F(SignalPlotRenderTest, ArrowKeysGoFromValueToValue) {
  plot.showPlot(Plot(kValues));
  QSignalSpy hovered(&plot, &SignalPlot::hoverChanged);
  QTest::keyClick(&plot, Qt::Key_Right);
  ASSERT_FALSE(hovered.isEmpty());
  EXPECT_EQ(hovered.last().at(0).toString(), QStringLiteral("1 番目の値（マーク）: 40 カウント、位置 0～40"))
      << "the first key takes the first value in view";
  QTest::keyClick(&plot, Qt::Key_Right);
  EXPECT_EQ(hovered.last().at(0).toString(), QStringLiteral("2 番目の値（スペース）: 20 カウント、位置 40～60"));
  EXPECT_EQ(plot.accessibleDescription(),
            QStringLiteral("値の数 7、合計 380 カウント。2 番目の値（スペース）: 20 カウント、位置 40～60"));
  QTest::keyClick(&plot, Qt::Key_Left);
  QTest::keyClick(&plot, Qt::Key_Left);
  EXPECT_EQ(hovered.last().at(0).toString(), QStringLiteral("1 番目の値（マーク）: 40 カウント、位置 0～40"))
      << "no further than the first";

  // Zoomed in, the view moves along with the value.
  plot.zoom(0.25, plot.plotArea().left());
  ASSERT_LT(plot.viewStart() + plot.viewSpan(), 150);
  for (int i = 0; i < 4; ++i) QTest::keyClick(&plot, Qt::Key_Right);
  EXPECT_EQ(hovered.last().at(0).toString(), QStringLiteral("5 番目の値（マーク）: 100 カウント、位置 150～250"));
  EXPECT_LE(plot.viewStart(), 150);
  EXPECT_GE(plot.viewStart() + plot.viewSpan(), std::min(250.0, 150 + plot.viewSpan()));
  const QImage image = Render(plot);
  const int x = static_cast<int>(std::lround(plot.xOfCount(150))) + 1;
  EXPECT_TRUE(Is(image, x, MidRow(), SignalPlot::markColour())) << "the value is drawn in view";
}

TEST_F(SignalPlotRenderTest, TheZoomStaysWhileTheNumberOfValuesStays) {
  plot.showPlot(Plot(kValues));
  plot.zoom(0.5, plot.plotArea().center().x());
  const double span = plot.viewSpan();
  const double start = plot.viewStart();
  plot.showPlot(Plot(kValues, 3, kCorrected));
  EXPECT_DOUBLE_EQ(plot.viewSpan(), span) << "a correction typed";
  EXPECT_DOUBLE_EQ(plot.viewStart(), start);
  plot.showPlot(Plot(kCorrected));
  EXPECT_DOUBLE_EQ(plot.viewSpan(), span) << "the correction applied";
  EXPECT_DOUBLE_EQ(plot.viewStart(), start);
  plot.fit();
  plot.showPlot(Plot(kValues));
  EXPECT_DOUBLE_EQ(plot.viewSpan(), 380) << "the whole in view stays the whole";
  plot.pan(1000);
  plot.showPlot(Plot({40, 20, 60, 30, 100, 50, 2}));
  EXPECT_DOUBLE_EQ(plot.viewStart() + plot.viewSpan(), 302) << "kept inside a shorter signal";
  plot.showPlot(Plot({10, 11}));
  EXPECT_DOUBLE_EQ(plot.viewSpan(), 21) << "another signal is shown whole";
}

// The window over a whole form: a scripted platform and a fake port stand
// for the unit; every event goes through the main window's link as in use.
class SignalPlotWindowTest : public FormTest {
 protected:
  SignalPlotWindowTest() {
    GuiApp();
    window = std::make_unique<gui::MainWindow>(*form);
    window->show();
    form->TabbedNotebook1.SetPage(kPageData);
    window->sync();
    plotWindow = new gui::SignalPlotWindow(window->link(), window.get());
    plotWindow->present();
  }
  SignalPlot& Plot() { return *plotWindow->plot(); }
  void Forward(const std::function<void()>& handler) { window->link().Forward(handler); }
  template <typename W>
  W* Find(const char* name) const {
    return window->findChild<W*>(QString::fromLatin1(name));
  }
  // "ﾃﾞｰﾀ受信" clicked and the unit's reply taken in by the window's ticks.
  void ReceiveThroughTheView(const std::string& reply) {
    QTest::mouseClick(Find<QAbstractButton>("DataRec"), Qt::LeftButton);
    platform.port.Arrive("A");
    Forward([this] { form->TimerInt(); });
    platform.port.Arrive(reply);
    for (int i = 0; i < 20 && form->Timer.Enabled(); ++i) Forward([this] { form->TimerInt(); });
  }
  std::vector<int> RisingEdges() {
    const QImage image = Render(Plot());
    const QRectF area = Plot().plotArea();
    const int mid = static_cast<int>(std::lround((Plot().markLevel() + Plot().spaceLevel()) / 2));
    return MarkEdges(image, mid, static_cast<int>(area.left()) - 2, static_cast<int>(area.right()) + 2).rising;
  }
  QString Status() const { return plotWindow->statusLine()->text(); }

  std::unique_ptr<gui::MainWindow> window;
  gui::SignalPlotWindow* plotWindow = nullptr;  // a child of the window
};

TEST_F(SignalPlotWindowTest, FollowsTheWorkingSignalLive) {
  EXPECT_EQ(Plot().summary(), QStringLiteral("データが有りません"));
  EXPECT_EQ(Status(), QStringLiteral("データが有りません"));

  ReceiveThroughTheView("DAT2010FE01F4FF");
  ASSERT_EQ(form->DataPage.WorkingSignal.View(), "2010FE01F4FF");
  EXPECT_EQ(Plot().plot().Values, (std::vector<std::int32_t>{32, 16, 500}));
  EXPECT_EQ(Status(), QStringLiteral("値の数 3、合計 548 カウント"));
  std::vector<int> edges = RisingEdges();
  ASSERT_EQ(edges.size(), 2u);
  const QRectF area = Plot().plotArea();
  EXPECT_NEAR(edges[1], ExpectedX(area, 48, 548), 1.0);

  // Typed into the correction box: drawn over it before it is applied.
  auto* hosei = Find<QLineEdit>("Hosei");
  hosei->selectAll();
  Type(hosei, QStringLiteral("3"));
  EXPECT_EQ(Plot().plot().Corrected, (std::vector<std::int32_t>{35, 13, 503}));
  EXPECT_GT(CountColour(Render(Plot()), SignalPlot::correctedColour()), 0);

  // A correction that would be refused shows why instead.
  hosei->selectAll();
  Type(hosei, QStringLiteral("-40"));
  EXPECT_EQ(Plot().summary(), QStringLiteral("補正するとデータが無効になります"));
  EXPECT_EQ(CountColour(Render(Plot()), SignalPlot::markColour()), 0);
  hosei->selectAll();
  QTest::keyClick(hosei, Qt::Key_Backspace);
  EXPECT_EQ(Plot().summary(), QStringLiteral("'' は整数ではありません"));
  Type(hosei, QStringLiteral("3"));

  // Applied: the corrected signal is the working one, with nothing over it.
  QTest::mouseClick(Find<QAbstractButton>("HoseiSet"), Qt::LeftButton);
  EXPECT_EQ(Plot().plot().Values, (std::vector<std::int32_t>{35, 13, 503}));
  EXPECT_TRUE(Plot().plot().Corrected.empty());
  EXPECT_DOUBLE_EQ(Plot().viewSpan(), 551) << "the whole was in view, and still is";
  EXPECT_EQ(CountColour(Render(Plot()), SignalPlot::correctedColour()), 0);
  edges = RisingEdges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_NEAR(edges[1], ExpectedX(area, 48, 551), 1.0);

  // A DATA line clicked in the list.
  form->DataPage.ListBox.Add("M TV2 2 DATA None " + std::to_string(form->Signals.Store("0A0BFF")));
  window->sync();
  auto* list = Find<QListWidget>("ListBox");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(Plot().plot().Values, (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ(plotWindow->plot()->accessibleDescription(), QStringLiteral("値の数 2、合計 21 カウント"));

  // Learning again: the buffer is no longer usable.
  QTest::mouseClick(Find<QAbstractButton>("Learn"), Qt::LeftButton);
  EXPECT_EQ(Plot().summary(), QStringLiteral("データが有りません"));
}

TEST_F(SignalPlotWindowTest, ASignalFromAHandMadeFileGetsAMessage) {
  for (const char* bad : {"0A0b0CFF", "0A000CFF", "0A0B0", "0AFE12", "0A 0BFF"}) {
    form->DataPage.ListBox.Clear();
    form->DataPage.ListBox.Add("M TV2 2 DATA None " + std::to_string(form->Signals.Store(bad)));
    form->DataPage.ListBox.SetItemIndex(0);
    Forward([this] { form->DataPage.DataDisp(); });
    ASSERT_EQ(form->DataPage.WorkingSignal.View(), bad);
    EXPECT_EQ(Plot().summary(), QStringLiteral("データが異常です")) << bad;
    EXPECT_EQ(CountColour(Render(Plot()), SignalPlot::markColour()), 0) << bad;
  }
}

TEST_F(SignalPlotWindowTest, TheStatusLineFollowsThePointer) {
  form->DataPage.WorkingSignal.Set("2010FE01F4FF");
  form->DataPage.SettingData.SetCaption(Sjis("データ有"));
  window->sync();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(plotWindow));
  const QPoint overSpace(static_cast<int>(std::lround(Plot().xOfCount(40))),
                         static_cast<int>(std::lround(Plot().spaceLevel())) - 1);
  QTest::mouseMove(&Plot(), overSpace);
  EXPECT_EQ(Status(), QStringLiteral("2 番目の値（スペース）: 16 カウント、位置 32～48"));
  QAccessibleInterface* line = QAccessible::queryAccessibleInterface(plotWindow->statusLine());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("状態"));
  EXPECT_EQ(line->text(QAccessible::Description), Status()) << "a screen reader reads what it shows";
  // The value under the pointer changes with the correction typed.
  form->DataPage.Hosei.SetText("3");
  window->sync();
  EXPECT_EQ(Status(), QStringLiteral("2 番目の値（スペース）: 16 カウント、位置 32～48、補正後 13 カウント"));
  // The main window's status line keeps what the exchange wrote there.
  EXPECT_EQ(form->MsgOut.Caption(), "");
}

TEST_F(SignalPlotWindowTest, ClosingOnlyHidesIt) {
  plotWindow->close();
  EXPECT_FALSE(plotWindow->isVisible());
  form->DataPage.WorkingSignal.Set("0A0BFF");
  form->DataPage.SettingData.SetCaption(Sjis("データ有"));
  window->sync();
  plotWindow->present();
  EXPECT_TRUE(plotWindow->isVisible());
  EXPECT_EQ(Plot().plot().Values, (std::vector<std::int32_t>{10, 11})) << "followed while hidden";
}

// Opened as a user opens it: the button beside the learning group, the menu.
class SignalPlotOpeningTest : public ::testing::Test {
 protected:
  SignalPlotOpeningTest()
      : platform([](const std::string&) { return std::string(); }), profile(dir.File("ZeCon.ini")) {
    GuiApp();
    form = std::make_unique<TZeControll>(platform, profile);
    window = std::make_unique<gui::MainWindow>(*form);
    platform.setWindow(window.get());
    window->show();
    form->TabbedNotebook1.SetPage(kPageData);
    window->sync();
  }
  TempDir dir;
  gui::QtPlatform platform;
  ProfileFile profile;
  std::unique_ptr<TZeControll> form;
  std::unique_ptr<gui::MainWindow> window;
};

TEST_F(SignalPlotOpeningTest, TheButtonAndTheMenuOpenOneWindow) {
  auto* button = window->findChild<QAbstractButton*>(QStringLiteral("DataPlot"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("波形"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("受信データの波形を表示します"));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("波形"));
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("受信データの波形を表示します"));

  EXPECT_EQ(platform.signalPlotWindow(), nullptr) << "made when first asked for";
  QTest::mouseClick(button, Qt::LeftButton);
  gui::SignalPlotWindow* plot = platform.signalPlotWindow();
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(plot->isVisible());
  EXPECT_TRUE(plot->isWindow());
  EXPECT_EQ(plot->windowTitle(), QStringLiteral("波形"));
  EXPECT_EQ(plot->accessibleName(), QStringLiteral("波形"));
  EXPECT_EQ(plot->plot()->accessibleName(), QStringLiteral("波形"));
  EXPECT_EQ(plot->statusLine()->accessibleName(), QStringLiteral("状態"));

  plot->close();
  QAction* item = window->findChild<QAction*>(QStringLiteral("KW1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("波形(&W)"));
  QMenu* options = window->findChild<QMenu*>(QStringLiteral("KO2"));
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->actions().contains(item));
  item->trigger();
  EXPECT_EQ(platform.signalPlotWindow(), plot) << "the same window again";
  EXPECT_TRUE(plot->isVisible());
}

}  // namespace
}  // namespace zecon::test
