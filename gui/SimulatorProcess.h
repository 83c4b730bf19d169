// `zecon --simulator`: the simulated unit as a child process behind a
// pseudo-terminal, for trying the program without the hardware. Not
// responsible for what the simulator does; only starts, finds and stops it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zecon::gui {

class SimulatorProcess {
 public:
  SimulatorProcess();
  ~SimulatorProcess();  // stops the simulator
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Where zeku17-sim is: next to this program, else $ZECON_SIM, else on PATH.
  // Empty when it is nowhere.
  static QString Find();

  // Starts it and reads the terminal's path from its first line, waiting at
  // most timeoutMs. False with a message in `error` when that fails.
  bool Start(const QString& program, const QStringList& arguments, QString& error,
             int timeoutMs = 10000);
  // SIGTERM, then a wait; SIGKILL if it does not go.
  void Stop();

  // The pseudo-terminal every COM port leads to while the simulator runs.
  const QString& PtyPath() const { return ptyPath_; }

 private:
  QProcess process_;
  QString ptyPath_;
};

}  // namespace zecon::gui
