// SPDX-License-Identifier: GPL-3.0-or-later
// The status line as a screen reader meets it: a status bar on the
// accessibility bus whose name is the message, announced at each new one.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

#include <vector>

#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

// What the window tells the accessibility bus, caught in the process: the
// name changes of one object.
class NameChanges {
 public:
  explicit NameChanges(QObject* watched) {
    watched_ = watched;
    seen_.clear();
    QAccessible::installUpdateHandler(&NameChanges::Take);
  }
  ~NameChanges() { QAccessible::installUpdateHandler(nullptr); }
  const std::vector<QString>& seen() const { return seen_; }

 private:
  static void Take(QAccessibleEvent* event) {
    if (event->type() != QAccessible::NameChanged || event->object() != watched_) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    seen_.push_back(iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>"));
  }
  static inline QObject* watched_ = nullptr;
  static inline std::vector<QString> seen_;
};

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

TEST_F(StatusBarTest, EachNewMessageIsAnnouncedAsANameChange) {
  NameChanges changes(Find<QLabel>("MsgOut"));
  form->WriteStatus(Sjis("送信データが設定されていません"));
  window->sync();
  Find<QAbstractButton>("GetSys")->click();  // no unit on the port: the open fails
  form->WriteStatus("");
  window->sync();
  EXPECT_EQ(changes.seen(), (std::vector<QString>{QStringLiteral("送信データが設定されていません"),
                                                  QStringLiteral("COM1 open error!"), QString()}));
}

}  // namespace
}  // namespace zecon::test
