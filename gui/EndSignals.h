// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl-C) brought
// into the event loop, so that the window ends as it does when closed rather
// than being cut off. Not responsible for what that end does: the window and
// the form decide.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace zecon::gui {

class EndSignals : public QObject {
  Q_OBJECT
 public:
  // Catches the three signals from now on; one that comes before listen()
  // waits for it. One object at a time; the signals' defaults come back when
  // it ends.
  explicit EndSignals(QObject* parent = nullptr);
  ~EndSignals() override;

  // From now on, each caught signal is reported through received().
  void listen();

 Q_SIGNALS:
  void received(int signalNumber);

 private:
  void readPipe();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zecon::gui
