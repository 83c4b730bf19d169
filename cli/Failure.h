// SPDX-License-Identifier: GPL-3.0-or-later
// How zecon-cli ends: its exit statuses, and the refusal that carries one to
// the end of a command (and of the service's listeners) with its message.
#pragma once

#include <string>

namespace zecon::cli {

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;     // input refused; the message says why
inline constexpr int kExitPortFailed = 2;  // the port could not be opened
inline constexpr int kExitNoAnswer = 3;    // the unit did not answer (time-out)
inline constexpr int kExitFileError = 4;
inline constexpr int kExitUnexpected = 5;  // a fault of the program; the message says what failed
inline constexpr int kExitBrokerFailed = 6;  // serve: the broker could not be reached or refused us
inline constexpr int kExitInterrupted = 130;  // SIGINT or SIGTERM during an exchange, as shells count it

// A refusal carried to the end of the command with its exit status.
struct TFailure {
  int Status;
  std::string Message;  // UTF-8, in the user's language
  // The same in the window's words (Japanese, UTF-8) where the service may
  // show it on Home Assistant's sensor; empty where none is made.
  std::string Window = {};
};

}  // namespace zecon::cli
