// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows while a session runs: a progress bar at the right of
// the status line (bytes sent, bytes received, or the time left for an
// answer), "完了" there for a few seconds after an action that is silent when
// it succeeds, and the look of the controls that would start a session as busy.
// Not responsible for the status line's text, which is the form's alone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/link/SessionEngine.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QTimer;

namespace zecon {
class TZeControll;
}

namespace zecon::gui {

class SessionFeedback : public QObject {
  Q_OBJECT
 public:
  // The bar goes into `statusLine`; the senders are found by name in `window`,
  // those of pages built later as soon as they are there.
  SessionFeedback(const TZeControll& form, QLabel* statusLine, QWidget* window);

  // Shows the engine's progress; cheap when nothing changed (runs after every tick).
  void update();

  QProgressBar* bar() const { return bar_; }
  // "完了" in the bar's place; hidden by doneTimer() or the next session.
  QLabel* done() const { return done_; }
  QTimer* doneTimer() const { return doneTimer_; }
  // How long "完了" stays.
  static constexpr int kDoneShownMs = 3000;

  // The bar's text for a progress (empty for idle).
  static QString text(const SessionProgress& progress);
  // Appended to a sender's description while a session runs.
  static QString busyNote();

 private:
  void showBusy(bool busy);
  // Looks for the senders not found yet; those found take the busy look
  // when a session runs.
  void findSenders();
  void showBusyOn(QAbstractButton* button, bool busy);
  // Sizes the bar for the current font and keeps the status text clear of it.
  void place();
  void showProgress(const SessionProgress& progress);
  void showDone();
  void hideDone();

  const TZeControll& form_;
  QLabel* statusLine_;
  QProgressBar* bar_;
  QLabel* done_;
  QTimer* doneTimer_;
  std::uint64_t doneSeen_;  // the form's DoneCount as last shown
  QPointer<QWidget> window_;
  // One for each sender of the form, in its order; null until found.
  std::vector<QPointer<QAbstractButton>> senders_;
  bool allFound_ = false;
  SessionProgress shown_;
  // The phase and value the bar's description last told.
  SessionProgress::Phase spokenPhase_ = SessionProgress::Phase::Idle;
  int spokenValue_ = 0;
  bool busy_ = false;
};

}  // namespace zecon::gui
