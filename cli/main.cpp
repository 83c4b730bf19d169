// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the command line on the ZeCon core.
#include <csignal>
#include <clocale>
#include <cstdio>
#include <exception>

#include "Cli.h"
#include "CliSession.h"

namespace {

void OnInterrupt(int) { zecon::cli::gInterrupted = 1; }

}  // namespace

int main(int argc, char** argv) {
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
