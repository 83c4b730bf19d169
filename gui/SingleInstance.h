// One running ZeCon per user and settings folder: a later start asks the
// running one, over a local socket, to bring its window to the front, and
// ends without a window of its own, so two windows never share ZeCon.ini or
// fight over a port. Not responsible for parsing the command line: --help and
// --version are answered before anyone is asked.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace zecon::gui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The socket of the ZeCon that uses the settings file at `settingsPath`:
  // in $XDG_RUNTIME_DIR when there is one, else a name of this user's in the
  // temporary folder.
  static QString nameFor(const QString& settingsPath);

  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Start {
    First,      // no other ZeCon runs: this one listens from now on
    HandedOff,  // the running ZeCon was asked to come to the front and said so
    NoAnswer,   // one is there but did not answer in time
  };
  // Blocks for at most `timeoutMs` while a running one answers.
  Start start(int timeoutMs = 5000);

  const QString& name() const { return name_; }
  bool listening() const;

  // The client side alone: asks the ZeCon listening at `name` to come to the
  // front; true when it said it did. `reached` tells whether anyone listened.
  static bool askToActivate(const QString& name, int timeoutMs, bool* reached = nullptr);

 Q_SIGNALS:
  // A later start asked for the window (the view brings it to the front).
  void activationRequested();

 private:
  bool listen();
  void answer();

  QString name_;
  QLocalServer* server_ = nullptr;
};

// For a start that found ZeCon running: says so on stderr and gives the exit
// status (0 when the running one came to the front).
int EndLaterStart(SingleInstance::Start start);

// Shows the window, restored when it was minimised, raised and active.
void BringToFront(QWidget* window);

}  // namespace zecon::gui
