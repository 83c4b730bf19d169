// SPDX-License-Identifier: GPL-3.0-or-later
// The status line as a screen reader meets it: a status bar on the
// accessibility bus whose name is the message.
#include <QAccessible>
#include <QLabel>

#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

class StatusBarTest : public WindowFixture {};

TEST_F(StatusBarTest, TheStatusLineIsTheWindowsStatusBarNamedByItsMessage) {
  auto* msgOut = Find<QLabel>("MsgOut");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(msgOut);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::StatusBar);
  form->WriteStatus(Sjis("送信データが設定されていません"));
  window->sync();
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("送信データが設定されていません"));
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("状態"));

  // A screen reader's "read the status bar" finds it among the window's own.
  int bars = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    if (i && i->role() == QAccessible::StatusBar) ++bars;
  }
  EXPECT_EQ(bars, 1);
}

}  // namespace
}  // namespace zecon::test
