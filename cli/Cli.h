// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the subcommands on the core, with CLI11 for the arguments and
// nlohmann-json for --json. Runs in-process for tests: the streams, the
// clocks, the ports and the devices come from the environment.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Messages.h"
#include "core/link/SerialDevices.h"

namespace zecon {
class SerialPort;
}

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

struct TCliEnvironment {
  std::ostream* Out = nullptr;  // data
  std::ostream* Err = nullptr;  // messages
  std::istream* In = nullptr;
  // errno of the first failed write to Out and read from In, 0 while none
  // failed (iostreams take a failed read for the end of the input, and keep
  // no reason for a failed write); null: the stream cannot fail so.
  std::function<int()> OutError, InError;
  bool InputIsTerminal = false;
  std::optional<Language> Lang;  // default: from the locale
  // The PC clock, and the source of 100 ms ticks (one per session loop).
  std::function<std::chrono::system_clock::time_point()> Now;
  std::function<std::function<void()>()> Ticks;
  // In place of the device, for tests; null: the POSIX serial port.
  SerialPort* Port = nullptr;
  std::vector<std::string> LockFolders;
  std::function<std::vector<TSerialDevice>()> Devices;
  // What the real program uses: standard streams, the clocks, udev.
  static TCliEnvironment Standard();
};

// Runs one command line (without the program name); returns the exit status.
int RunCli(const std::vector<std::string>& args, TCliEnvironment& environment);

}  // namespace zecon::cli
