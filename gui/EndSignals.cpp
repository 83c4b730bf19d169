// SPDX-License-Identifier: GPL-3.0-or-later
#include "EndSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zecon::gui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe from the handler to the event loop: the handler may do nothing
// but write() (async-signal-safe), so it writes the signal's number there.
int pipeRead = -1;
int pipeWrite = -1;

extern "C" void OnEndSignal(int signalNumber) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a signal that will end the program.
  [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    qWarning("zecon: no pipe for the end signals: they end the program without its exit handling");
    return;
  }
  pipeRead = fds[0];
  pipeWrite = fds[1];
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

EndSignals::~EndSignals() {
  if (pipeRead < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
  delete notifier_;
  ::close(pipeRead);
  ::close(pipeWrite);
  pipeRead = pipeWrite = -1;
}

void EndSignals::listen() {
  if (pipeRead < 0 || notifier_) return;
  notifier_ = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readPipe);
}

void EndSignals::readPipe() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(pipeRead, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) Q_EMIT received(bytes[i]);
  }
}

}  // namespace zecon::gui
