// SPDX-License-Identifier: GPL-3.0-or-later
// The window's style draws what the desktop's style draws, pixel for pixel,
// and leaves out only work nobody sees: the notebook's frame is painted on
// the window's own thread, and the menu bar's overflow icon is read only
// when it is shown.
#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStyleFactory>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>

#include "WindowStyle.h"
#include "gui/GuiTestSupport.h"

namespace zecon::test {
namespace {

using gui::WindowStyle;

// A notebook as tall as the window's, with a page and tabs to draw.
std::unique_ptr<QTabWidget> Notebook(QStyle* style) {
  auto notebook = std::make_unique<QTabWidget>();
  notebook->setStyle(style);
  for (const char* caption : {"操作", "タイマー", "データ"}) {
    auto* page = new QLabel(QString::fromUtf8(caption));
    page->setStyle(style);
    notebook->addTab(page, QString::fromUtf8(caption));
  }
  notebook->resize(497, 305);
  return notebook;
}

// The widget drawn into a picture, laid out as it would be on the screen.
QImage Render(QWidget& widget, qreal ratio, QPoint offset = {}) {
  if (!widget.isVisible()) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
  }
  QImage image(widget.size() * ratio + QSize(offset.x(), offset.y()) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  widget.render(&painter, offset);
  painter.end();
  return image;
}

// The widget as a window on the screen shows it, painted through its backing store.
QImage Shown(QWidget& widget) {
  widget.show();
  if (!QTest::qWaitForWindowExposed(&widget)) return {};
  QApplication::processEvents();
  return widget.screen()->grabWindow(widget.winId()).toImage();
}

// How many threads this process has now.
int Threads() { return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

struct Case {
  const char* name;
  qreal ratio;
  QPoint offset;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WindowStyleFrameTest : public testing::TestWithParam<Case> {};

TEST_P(WindowStyleFrameTest, NotebookLooksAsTheDesktopStyleDrawsIt) {
  GuiApp();
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  WindowStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_NE(plain, nullptr);
  auto expected = Notebook(plain.get());
  auto actual = Notebook(&ours);
  const QImage want = Render(*expected, GetParam().ratio, GetParam().offset);
  const QImage got = Render(*actual, GetParam().ratio, GetParam().offset);
  ASSERT_EQ(want.size(), got.size());
  EXPECT_TRUE(want == got) << "the notebook's frame differs from the style's own";
}

TEST(WindowStyleTest, NotebookShownAsAWindowLooksAsTheDesktopStyleDrawsIt) {
  GuiApp();
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  WindowStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
  auto expected = Notebook(plain.get());
  auto actual = Notebook(&ours);
  const QImage want = Shown(*expected);
  const QImage got = Shown(*actual);
  ASSERT_FALSE(want.isNull());
  EXPECT_TRUE(want == got) << "the notebook's frame differs from the style's own";
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowStyleFrameTest,
                         testing::Values(Case{"AtOnePixelAPoint", 1.0, {}}, Case{"AtTwoPixelsAPoint", 2.0, {}},
                                         Case{"AtOneAndAHalf", 1.5, {}}, Case{"MovedByThePainter", 1.0, {3, 7}}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Run only in a program of its own (see below): paints a notebook in the
// style that ZECON_FRAME_STYLE names and says how many threads that started.
TEST(WindowStyleChild, DISABLED_PaintNotebook) {
  GuiApp();
  const bool ours = qgetenv("ZECON_FRAME_STYLE") == "window";
  std::unique_ptr<QStyle> style(ours ? new WindowStyle(QStyleFactory::create(QStringLiteral("Fusion")))
                                     : QStyleFactory::create(QStringLiteral("Fusion")));
  auto notebook = Notebook(style.get());
  const int before = Threads();
  // Shown, so that it is painted as a window is: into its backing store.
  Shown(*notebook);
  std::printf("threads started: %d\n", Threads() - before);
}

int ThreadsStartedPainting(const char* style) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ZECON_FRAME_STYLE"), QString::fromLatin1(style));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=WindowStyleChild.DISABLED_PaintNotebook"),
               QStringLiteral("--gtest_also_run_disabled_tests")});
  if (!child.waitForFinished(60000) || child.exitCode() != 0) return -1;
  const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
  const qsizetype at = out.indexOf(QStringLiteral("threads started: "));
  return at < 0 ? -1 : out.mid(at + 17).section(QLatin1Char('\n'), 0, 0).toInt();
}

// Qt's raster engine hands a fill of many spans (a tall one-pixel line) to
// threads it starts on first use; the first paint of a fresh program shows it.
TEST(WindowStyleTest, NotebookFrameIsPaintedWithoutStartingThreads) {
  GuiApp();
  const int plain = ThreadsStartedPainting("fusion");
  ASSERT_GE(plain, 0) << "the painting program did not run";
  if (plain == 0) GTEST_SKIP() << "this Qt paints the frame on the calling thread anyway";
  EXPECT_EQ(ThreadsStartedPainting("window"), 0);
}

TEST(WindowStyleTest, OverflowIconIsTheStylesOwnWhenItIsDrawn) {
  GuiApp();
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  WindowStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon want = plain->standardIcon(icon);
    const QIcon got = ours.standardIcon(icon);
    EXPECT_FALSE(got.isNull());
    EXPECT_EQ(got.availableSizes(), want.availableSizes());
    for (const QSize size : {QSize(16, 16), QSize(32, 32)})
      EXPECT_TRUE(got.pixmap(size).toImage() == want.pixmap(size).toImage()) << size.width();
  }
  // Every other icon comes from the style as it is.
  EXPECT_TRUE(ours.standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage() ==
              plain->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage());
}

TEST(WindowStyleTest, MenuBarWithOurStyleOverflowsWithTheIcon) {
  GuiApp();
  WindowStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
  QMenuBar bar;
  bar.setStyle(&ours);
  for (int i = 0; i < 12; ++i) bar.addMenu(QStringLiteral("メニュー%1").arg(i));
  bar.resize(120, bar.sizeHint().height());
  bar.show();
  // Too narrow for its menus: the overflow button shows, with its picture.
  QImage image = Render(bar, 1.0);
  EXPECT_FALSE(image.isNull());
  bool sawButton = false;
  for (QObject* child : bar.children())
    if (auto* button = qobject_cast<QWidget*>(child); button && button->inherits("QToolButton") && button->isVisible()) {
      sawButton = true;
      EXPECT_FALSE(qobject_cast<QAbstractButton*>(button)->icon().pixmap(16).isNull());
    }
  EXPECT_TRUE(sawButton);
}

}  // namespace
}  // namespace zecon::test
