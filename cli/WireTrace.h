// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli -v: the bytes that went to the unit and came from it, as lines
// on standard error, for a person checking a cable. The port tells what it
// wrote and read (PosixSerialPort::SetObserver); this only turns that into
// lines. Not responsible for what the bytes mean.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/link/PosixSerialPort.h"

namespace zecon::cli {

// The bytes between double quotes, as strace shows them: printable ASCII as
// it is, a backslash and a double quote escaped, \t \n \r, and every other
// byte (control bytes, CP932, 8-bit noise) as \xHH, so that what is shown is
// exactly what went over the line.
std::string QuotedBytes(std::string_view bytes);

// One line of the trace, without its line break: the seconds since the
// start, with milliseconds, ">" for bytes to the unit and "<" for bytes from
// it, and the bytes quoted: `zecon-cli: 0.105 > "Q"`.
std::string TraceLine(std::chrono::nanoseconds sinceStart, PosixSerialPort::TDirection direction,
                      std::string_view bytes);

// Turns what the port tells into lines, each with the time of its first
// byte: a line for every write, and one for the bytes read one after the
// other until a write or Flush. The session engine reads a byte at a time,
// so the command line flushes before it waits for each tick: a line of
// received bytes is then what one pass of the session read.
class TWireTrace {
 public:
  using Clock = std::chrono::steady_clock;
  TWireTrace(std::ostream& err, Clock::time_point start) : err_(err), start_(start) {}
  ~TWireTrace() { Flush(); }
  TWireTrace(const TWireTrace&) = delete;
  TWireTrace& operator=(const TWireTrace&) = delete;

  // What the port's observer is told, at the time it is told.
  void Bytes(PosixSerialPort::TDirection direction, std::string_view bytes) {
    Bytes(direction, bytes, Clock::now());
  }
  void Bytes(PosixSerialPort::TDirection direction, std::string_view bytes, Clock::time_point at);
  // Writes the chunk collected so far, if any.
  void Flush();

 private:
  std::ostream& err_;
  Clock::time_point start_;
  PosixSerialPort::TDirection direction_ = PosixSerialPort::TDirection::Written;
  Clock::time_point first_{};
  std::string pending_;
};

}  // namespace zecon::cli
