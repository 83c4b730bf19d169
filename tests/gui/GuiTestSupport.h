// SPDX-License-Identifier: GPL-3.0-or-later
// What the view tests share: one QApplication for the test program (offscreen
// unless told otherwise) and waiting on the Qt event loop with a deadline.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QTest>

#include <functional>

namespace zecon::test {

inline QApplication& GuiApp() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own globals may already be gone, and the
  // test program has no main() of its own to end the application in order.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until the condition holds; false when the deadline
// passed first. The deadline is generous: it only guards against a hang.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

// Types the text one character at a time: ASCII as key presses, anything
// else as an input method commits it (as a Japanese input method does).
inline void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QApplication::sendEvent(widget, &commit);
    }
  }
}

}  // namespace zecon::test
