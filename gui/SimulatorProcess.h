// SPDX-License-Identifier: GPL-3.0-or-later
// `zecon --simulator`: the simulated unit as a child process behind a
// pseudo-terminal, for trying the program without the hardware. Not
// responsible for what the simulator does; only starts, finds and stops it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace zecon::gui {

class FormLink;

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

  // The pseudo-terminal every COM port leads to while the simulator runs;
  // empty once it has ended.
  const QString& PtyPath() const { return ptyPath_; }
  // The device behind COM1..COM5: the simulator's terminal while it runs.
  // Empty once it has ended, so that no session opens a terminal that may
  // belong to another program by then.
  std::string DevicePath(const std::string& comName) const;
  // When the simulator ends on its own (not by Stop), says so in the form's
  // status line.
  void ReportEndTo(FormLink& link);
  qint64 ProcessId() const { return process_.processId(); }

 private:
  QProcess process_;
  QString ptyPath_;
  FormLink* reportTo_ = nullptr;
  bool stopping_ = false;
};

}  // namespace zecon::gui
