// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two command-line companions: the status line's hint on a port
// that does not open, and the options menu's "PCの時刻を読込".
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "core/device/PcClock.h"
#include "support/FormFixture.h"
#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

// Each test drives the real window through a widget or menu action, then compares what other
// widgets show with values built in the test; the shared fixture supplies the form, and this class
// changes only where port names lead.
class WindowItemsTest : public WindowFixture {
 protected:
  // Any port name resolves to a path in the temporary directory that no test creates, so opening
  // fails. The lambda reads dir when called, not here, where that base member is not yet
  // constructed.
  WindowItemsTest() : WindowFixture([this](const std::string&) { return dir.File("ttyGone"); }) {}
};

TEST_F(WindowItemsTest, AFailedOpenShowsTheDeviceAndTheReasonAsTheStatusLinesHint) {
  Find<QAbstractButton>("GetSys")->click();
  QLabel* status = Find<QLabel>("MsgOut");
  EXPECT_EQ(status->text(), QStringLiteral("COM1 open error!"));
  const QString hint = QString::fromStdString(dir.File("ttyGone")) + QStringLiteral(": No such file or directory");
  EXPECT_EQ(status->toolTip(), hint);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(status);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Description), hint) << "a screen reader reads the hint";
}

TEST_F(WindowItemsTest, TheOptionsMenuReadsThePcClockIntoTheDevicePage) {
  const auto moment = std::chrono::system_clock::from_time_t(1700000000);
  // Pinning the clock before the trigger lets the expected fields come from the same instant,
  // whenever the test runs.
  form->PcClock = [=] { return moment; };
  QAction* item = nullptr;
  // The search is recursive because the item belongs to a menu below the bar, not to the bar's own
  // top-level actions.
  for (QAction* action : window->menuBar()->findChildren<QAction*>())
    if (action->text() == QStringLiteral("PCの時刻を読込(&P)")) item = action;
  ASSERT_NE(item, nullptr);
  item->trigger();
  const TClockFields fields = PcClockFields(moment);
  EXPECT_EQ(Find<QLineEdit>("Zeku17Date")->text(), QString::fromStdString(fields.Date));
  EXPECT_EQ(Find<QLineEdit>("Zeku17Time")->text(), QString::fromStdString(fields.Time));
}

}  // namespace
}  // namespace zecon::test
