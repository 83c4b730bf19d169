// SPDX-License-Identifier: GPL-3.0-or-later
// What zecon-cli takes from the world it runs in: its streams, the clocks,
// the serial ports and devices. The real program has the standard ones; the
// tests run it in-process with their own.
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

}  // namespace zecon::cli
