// SPDX-License-Identifier: GPL-3.0-or-later
// One running ZeCon per user and settings folder: a later start asks the
// running one, over a local (AF_UNIX) socket, to bring its window to the front, and
// ends without a window of its own, so two windows never share ZeCon.ini or
// fight over a port. Not responsible for parsing the command line: --help and
// --version are answered before anyone is asked.
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <string>

class QSocketNotifier;
class QWidget;

namespace zecon::gui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // How long a start waits, in all, for another one (its lock and its
  // answer): a fraction of a second, so that nothing another program holds
  // can keep the window from coming up.
  static constexpr int kStartTimeoutMs = 500;
  // How long the running one keeps a connection that sends no request.
  static constexpr int kIdleTimeoutMs = 2000;

  // The socket of the ZeCon that uses the settings file at `settingsPath`:
  // in $XDG_RUNTIME_DIR when it is a private folder of this user's, else in
  // this user's private folder zecon-<uid> of the temporary folder, made
  // 0700 when missing. Empty when that folder is a link, someone else's or
  // open to others: the window then runs without the hand-off.
  static QString nameFor(const QString& settingsPath);
  // Where the socket of a name is on disk.
  static QString socketPathFor(const QString& name);

  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Start {
    First,      // no other ZeCon of this user's runs: this one listens from now on (or, with no
                // private place for the socket, runs without the hand-off)
    HandedOff,  // the running ZeCon was asked to come to the front and said so
    NoAnswer,   // one is there but did not answer in time
  };
  // Blocks for at most `timeoutMs` in all while another start holds the
  // turn or a running one answers.
  Start start(int timeoutMs = kStartTimeoutMs);

  // A start that finds ZeCon running asks it to open this registry file (an
  // absolute name, the file system's bytes) rather than only to come forward.
  void setFileToOpen(const QByteArray& file) { fileToOpen_ = file; }

  const QString& name() const { return name_; }
  bool listening() const;
  // A connection of the running one that sends no request in this time is closed.
  void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }

  // The client side alone: asks the ZeCon listening at `name` to come to the
  // front; true when it said it did. `reached` tells whether anyone of this
  // user's listened. A socket that is not this user's (its file or the
  // process behind it) is not asked.
  static bool askToActivate(const QString& name, int timeoutMs, bool* reached = nullptr);

 Q_SIGNALS:
  // A later start asked for the window (the view brings it to the front).
  void activationRequested();
  // ... and to open a registry file, named absolute (after activationRequested).
  void openRequested(const QByteArray& file);

 private:
  enum class Answer { Nobody, Activated, Silent, NotOurs };
  static Answer ask(const QString& name, int timeoutMs, const std::string& request);
  bool listen();
  void stopListening();
  void answer();

  QString name_;
  QByteArray fileToOpen_;
  // The listening socket, plain POSIX rather than Qt Network's QLocalServer:
  // that library (and the Kerberos and proxy libraries it pulls in) would be
  // loaded at every start for these few bytes.
  int listener_ = -1;
  QSocketNotifier* incoming_ = nullptr;
  // The socket file this one made: only that one is removed at the end.
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  int idleTimeoutMs_ = kIdleTimeoutMs;
};

// For a start that found ZeCon running: says so on stderr and gives the exit
// status (0 when the running one came to the front).
int EndLaterStart(SingleInstance::Start start);

// Shows the window, restored when it was minimised, raised and active.
void BringToFront(QWidget* window);

}  // namespace zecon::gui
