// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told as the window changes. Qt tells a reader of
// each new name or description of a control (setAccessibleName and
// setAccessibleDescription send the event), so what a reader hears is each
// change of these texts: the progress at a pace one can listen to, and
// "完了" as a new name of the status bar.
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>

#include "MainWindow.h"
#include "QtText.h"
#include "gui/WindowFixture.h"
#include "core/link/Commands.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

class ReaderEventsTest : public WindowFixtureOn<ScriptedPlatform> {
 protected:
  void SetUp() override {
    status = Need<QLabel>("MsgOut");
    bar = Need<QProgressBar>("SessionProgress");
  }
  void Tick() { window->link().Forward([this] { form->TimerInt(); }); }
  QString StatusName() const { return QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name); }

  QLabel* status = nullptr;
  QProgressBar* bar = nullptr;
};

TEST_F(ReaderEventsTest, TheProgressIsToldAtAPaceOneCanListenTo) {
  form->Engine.CommandText.Set("10*");
  window->link().Forward([this] { ASSERT_EQ(form->Engine.StartSession(script::kSendCode), 0); });
  // A unit that never answers: the five seconds of the wait run out, the
  // bar's own text changing at every tick.
  int told = 0, shown = 0;
  QString description = bar->accessibleDescription(), format = bar->format();
  for (int i = 0; i < 60 && form->Engine.SessionBusy(); ++i) {
    Tick();
    if (bar->isHidden()) break;
    told += bar->accessibleDescription() != description;
    shown += bar->format() != format;
    description = bar->accessibleDescription();
    format = bar->format();
  }
  ASSERT_FALSE(form->Engine.SessionBusy());
  EXPECT_GE(shown, 45);
  EXPECT_GE(told, 4) << "the wait is still told as it runs";
  EXPECT_LE(told, 6) << "about once a second, not at every tick";
}

TEST_F(ReaderEventsTest, DoneIsToldAsTheStatusBarsName) {
  EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->role(), QAccessible::StatusBar);
  form->DevicePage.Ratio.SetText("4");
  window->link().Forward([this] { form->DevicePage.RatioSetClick(); });
  for (int i = 0; i < 60 && form->Timer.Enabled(); ++i) {
    platform.port.Arrive("A");
    Tick();
  }
  ASSERT_FALSE(form->Engine.SessionBusy());
  ASSERT_TRUE(Need<QLabel>("SessionDone")->isVisible());
  EXPECT_EQ(StatusName(), QStringLiteral("完了"));

  // Gone when "完了" goes, and the status bar named by its message again.
  QMetaObject::invokeMethod(Need<QObject>("SessionDoneTimer"), "timeout");
  EXPECT_EQ(StatusName(), QString());

}

}  // namespace
}  // namespace zecon::test
