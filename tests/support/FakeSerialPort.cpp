// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeSerialPort.h"

namespace zecon::test {

// Stands in for a serial line with two buffers in memory. Arrive() fills `incoming` for ReadPort()
// to drain, and WritePort() appends to `written`, which TakeWritten() hands out piece by piece.
// Handles are ignored.
std::int16_t FakeSerialPort::OpenPort(const std::string& name) {
  opened.push_back(name);
  auto forced = openResults.find(name);
  // Only negative results are forced; zero or more opens normally with handle 3.
  if (forced != openResults.end() && forced->second < 0) return forced->second;
  isOpen = true;
  return 3;
}

int FakeSerialPort::ClosePort(std::int16_t) {
  ++closeCount;
  isOpen = false;
  return 0;
}

int FakeSerialPort::WritePort(std::int16_t, const char* bytes, int count) {
  if (count > 0) written.append(bytes, static_cast<std::size_t>(count));
  return count;
}

int FakeSerialPort::ReadPort(std::int16_t, char* buffer, int count) {
  if (count <= 0 || incoming.empty()) return 0;
  int n = 0;
  while (n < count && !incoming.empty()) {
    buffer[n++] = incoming.front();
    incoming.pop_front();
  }
  return n;
}

int FakeSerialPort::FlushPort(std::int16_t) {
  ++flushCount;
  incoming.clear();
  pendingTransmit = 0;
  return 0;
}

int FakeSerialPort::PortQueue(std::int16_t, int selector) {
  return selector == 0 ? pendingTransmit : static_cast<int>(incoming.size());
}

std::string FakeSerialPort::TakeWritten() {
  // `written` keeps the full history; only the mark moves.
  std::string out = written.substr(taken_);
  taken_ = written.size();
  return out;
}

}  // namespace zecon::test
