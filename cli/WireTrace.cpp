// SPDX-License-Identifier: GPL-3.0-or-later
#include "WireTrace.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace zecon::cli {

// Flush hands the joined bytes to TraceLine, which quotes them here. The switch works on unsigned
// values, so a byte such as 0xE3 becomes \xe3 and is not widened as a negative number.
std::string QuotedBytes(std::string_view bytes) {
  std::string out = "\"";
  out.reserve(bytes.size() + 2);
  char escape[8];
  for (const char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += byte;
        } else {
          std::snprintf(escape, sizeof escape, "\\x%02x", c);
          out += escape;
        }
    }
  }
  out += '"';
  return out;
}

std::string TraceLine(std::chrono::nanoseconds sinceStart, PosixSerialPort::TDirection direction,
                      std::string_view bytes) {
  // Whole milliseconds, rounded down. 1005 ms prints as 1.005: the quotient is 1 and the remainder
  // 5 is padded to three digits.
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
  char time[32];
  std::snprintf(time, sizeof time, "%lld.%03lld", ms / 1000, ms % 1000);
  const char* arrow = direction == PosixSerialPort::TDirection::Written ? ">" : "<";
  return std::string("zecon-cli: ") + time + " " + arrow + " " + QuotedBytes(bytes);
}

void TWireTrace::Bytes(PosixSerialPort::TDirection direction, std::string_view bytes, Clock::time_point at) {
  if (bytes.empty()) return;
  // A change of direction ends the line, so bytes read and bytes written never share one.
  if (!pending_.empty() && direction != direction_) Flush();
  if (pending_.empty()) {
    direction_ = direction;
    first_ = at;
  }
  pending_.append(bytes);
  // Each write is a text the program sent (a command, a "Q"), a line of its
  // own; reads come a byte at a time and are joined.
  if (direction == PosixSerialPort::TDirection::Written) Flush();
}

void TWireTrace::Flush() {
  // Without this test the destructor would print a line of empty quotes after a flush that left
  // nothing.
  if (pending_.empty()) return;
  // A first byte stamped before start_ counts as zero, which keeps the minus sign out of the time.
  err_ << TraceLine(std::max(first_ - start_, Clock::duration::zero()), direction_, pending_) << "\n" << std::flush;
  pending_.clear();
}

}  // namespace zecon::cli
