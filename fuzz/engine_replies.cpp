// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes from the line, in any chunks, during any of the engine's scripts:
// the session must end and never store past its buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/link/Commands.h"
#include "core/link/SerialPort.h"
#include "core/link/SessionEngine.h"

namespace {

using namespace zecon;

// The line hands over one byte a read. Bytes arrive at the end of `incoming`
// and are read from `next` on (a string and an index: cheaper than a queue).
class LinePort : public SerialPort {
 public:
  std::string incoming;
  std::size_t next = 0;
  int pending = 0;
  std::int16_t OpenPort(const std::string&) override { return 0; }
  int ClosePort(std::int16_t) override { return 0; }
  int WritePort(std::int16_t, const char*, int) override { return 0; }
  int ReadPort(std::int16_t, char* buffer, int count) override {
    if (count < 1 || next >= incoming.size()) return 0;
    buffer[0] = incoming[next++];
    return 1;
  }
  int FlushPort(std::int16_t) override {
    next = incoming.size();
    return 0;
  }
  int PortQueue(std::int16_t, int selector) override { return selector == 0 ? pending : 0; }
};

struct Host : SessionHost {
  bool timer = false;
  int PortItemIndex() const override { return 0; }
  void ErrorOut(const std::string&) override {}
  void StatusText(const std::string&) override {}
  void SetTimerEnabled(bool enabled) override { timer = enabled; }
  void InfoReplyComplete() override {}
  void SignalReceived() override {}
  // Whatever the line delivered is taken, as the window takes a signal it can show.
  bool AcceptSignal(std::string_view signal) override {
    taken = signal.size();
    return true;
  }
  std::size_t taken = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string_view scripts[] = {script::kSendCode,   script::kSendData,
                                             script::kLearn,      script::kReceive,
                                             script::kInformation, script::kTransfer,
                                             script::kParameter,  script::kTimerText};
  if (size < 1) return 0;
  LinePort port;
  port.incoming.reserve(size);
  Host host;
  SessionEngine engine(port, host);
  engine.CommandText.Set("I");
  engine.SendText.Set("U99FF99#");
  engine.InfoBuffer.Set("##999999#");
  engine.StartSession(scripts[data[0] % 8]);
  // The rest arrives in chunks: a length byte, then that many bytes, one chunk a tick.
  std::size_t at = 1;
  int ticks = 0;
  while (host.timer) {
    if (at < size) {
      std::size_t n = data[at++];
      std::size_t take = std::min(n, size - at);
      port.incoming.append(reinterpret_cast<const char*>(data) + at, take);
      at += take;
      port.pending = (n == 255) ? 1 : 0;
    } else {
      port.pending = 0;
    }
    engine.TimerInt();
    if (++ticks > 100000) __builtin_trap();  // a session that never ends
  }
  return 0;
}
