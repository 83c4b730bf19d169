// SPDX-License-Identifier: GPL-3.0-or-later
// The six operations through which the session engine reaches a serial port.
// Handles are signed 16-bit: 0 or more names an open port, negative is the
// error of a failed open. No operation blocks.
#pragma once

#include <cstdint>
#include <string>

namespace zecon {

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens "COM1".."COM5" at 9600 8N1 with output flow control; negative on failure.
  virtual std::int16_t OpenPort(const std::string& name) = 0;
  virtual int ClosePort(std::int16_t handle) = 0;
  // Queues the bytes in order and returns at once; a text of any length goes out whole.
  virtual int WritePort(std::int16_t handle, const char* bytes, int count) = 0;
  // Takes up to count bytes that have already arrived: 0 when none, negative on a line error.
  virtual int ReadPort(std::int16_t handle, char* buffer, int count) = 0;
  // Discards what is still to be sent, then what was received.
  virtual int FlushPort(std::int16_t handle) = 0;
  // Selector 0: bytes still waiting to go out; any other: received bytes not yet read.
  virtual int PortQueue(std::int16_t handle, int selector) = 0;
};

}  // namespace zecon
