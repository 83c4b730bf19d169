// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the command line on the ZeCon core.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <exception>

#include "Cli.h"
#include "CliSession.h"

namespace {

void OnInterrupt(int) { zecon::cli::gInterrupted = 1; }

// A standard descriptor that the caller closed (>&-, <&-) is taken by
// /dev/null opened the wrong way round, so that no port or file opened later
// gets its number and the output meant for it: a write to standard output
// (a read of standard input) then fails with EBADF, as on the closed one.
void HoldClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  // strerror and the locale test follow the user's locale.
  std::setlocale(LC_ALL, "");
  // Interrupted, the port is closed as after a session, not left exclusive.
  struct sigaction interrupt {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
  sigaction(SIGTERM, &interrupt, nullptr);
  try {
    zecon::cli::TCliEnvironment environment = zecon::cli::TCliEnvironment::Standard();
    return zecon::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), environment);
  } catch (const std::exception& e) {
    // RunCli catches what its commands throw; this is what setting it up may throw.
    std::fprintf(stderr, "zecon-cli: %s\n", e.what());
    return zecon::cli::kExitUnexpected;
  }
}
