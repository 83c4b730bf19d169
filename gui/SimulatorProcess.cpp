// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/prctl.h>

#include <csignal>

#include "FormLink.h"
#include "core/link/PosixSerialPort.h"
#include "core/text/Cp932.h"

namespace zecon::gui {
namespace {
const QString kProgramName = QStringLiteral("zeku17-sim");
}

SimulatorProcess::SimulatorProcess() {
  // Its messages go to our terminal; its standard output only names the pty.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Should this program be killed without a chance to stop it, the simulator
  // goes too rather than holding its terminal for ever.
  process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

SimulatorProcess::~SimulatorProcess() { Stop(); }

QString SimulatorProcess::Find() {
  const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kProgramName);
  if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
  const QString fromEnvironment = qEnvironmentVariable("ZECON_SIM");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStandardPaths::findExecutable(kProgramName);
}

bool SimulatorProcess::Start(const QString& program, const QStringList& arguments, QString& error,
                             int timeoutMs) {
  process_.start(program, arguments, QIODevice::ReadOnly);
  if (!process_.waitForStarted(timeoutMs)) {
    error = QStringLiteral("cannot start %1: %2").arg(program, process_.errorString());
    return false;
  }
  const QDeadlineTimer deadline(timeoutMs);
  while (!process_.canReadLine() && process_.state() == QProcess::Running) {
    const qint64 left = deadline.remainingTime();
    if (left == 0) break;
    process_.waitForReadyRead(static_cast<int>(left));
  }
  if (!process_.canReadLine()) {
    error = process_.state() == QProcess::Running
                ? QStringLiteral("%1 did not name its terminal in time").arg(program)
                : QStringLiteral("%1 ended before naming its terminal").arg(program);
    Stop();
    return false;
  }
  ptyPath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
  if (ptyPath_.isEmpty()) {
    error = QStringLiteral("%1 named no terminal").arg(program);
    Stop();
    return false;
  }
  // Anything it prints later is read and dropped, so its pipe never fills.
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                   [this] { process_.readAllStandardOutput(); });
  QObject::connect(&process_, &QProcess::finished, &process_, [this] {
    // Its terminal number is free for any program from now on.
    ptyPath_.clear();
    if (reportTo_ && !stopping_) {
      reportTo_->Forward([link = reportTo_] { link->form.ErrorOut(Sjis("シミュレーターが終了しました")); });
    }
  });
  return true;
}

std::string SimulatorProcess::DevicePath(const std::string& comName) const {
  if (DefaultDevicePath(comName).empty() || process_.state() != QProcess::Running) return {};
  return ptyPath_.toStdString();
}

void SimulatorProcess::ReportEndTo(FormLink& link) { reportTo_ = &link; }

void SimulatorProcess::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  stopping_ = true;
  process_.terminate();
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

}  // namespace zecon::gui
