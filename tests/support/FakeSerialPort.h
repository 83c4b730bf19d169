// SPDX-License-Identifier: GPL-3.0-or-later
// A serial port for tests: records what goes out per tick, feeds scripted
// replies, and can hold bytes in its transmit queue or refuse to open.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/link/SerialPort.h"

namespace zecon::test {

class FakeSerialPort : public SerialPort {
 public:
  std::int16_t OpenPort(const std::string& name) override;
  int ClosePort(std::int16_t handle) override;
  int WritePort(std::int16_t handle, const char* bytes, int count) override;
  int ReadPort(std::int16_t handle, char* buffer, int count) override;
  int FlushPort(std::int16_t handle) override;
  int PortQueue(std::int16_t handle, int selector) override;

  // Bytes that arrive from the unit (read one by one by the engine).
  void Arrive(const std::string& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
  // Everything written since the last call, then forgotten.
  std::string TakeWritten();

  // Settings of the fake.
  std::map<std::string, std::int16_t> openResults;  // name -> forced result (negative: failure)
  int pendingTransmit = 0;                          // PortQueue(0) reports this

  // What happened.
  std::vector<std::string> opened;   // names passed to OpenPort
  int closeCount = 0;
  int flushCount = 0;
  bool isOpen = false;
  std::string written;               // all bytes written, in order
  std::deque<char> incoming;

 private:
  std::size_t taken_ = 0;
};

}  // namespace zecon::test
