// Any bytes from the line, in any chunks, during any of the engine's scripts:
// the session must end and never store past its buffers.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "link/Commands.h"
#include "link/SerialPort.h"
#include "link/SessionEngine.h"

namespace {

using namespace zecon;

class LinePort : public SerialPort {
 public:
  std::deque<char> incoming;
  int pending = 0;
  std::int16_t OpenPort(const std::string&) override { return 0; }
  int ClosePort(std::int16_t) override { return 0; }
  int WritePort(std::int16_t, const char*, int) override { return 0; }
  int ReadPort(std::int16_t, char* buffer, int count) override {
    if (count < 1 || incoming.empty()) return 0;
    buffer[0] = incoming.front();
    incoming.pop_front();
    return 1;
  }
  int FlushPort(std::int16_t) override {
    incoming.clear();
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
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string_view scripts[] = {script::kSendCode,   script::kSendData,
                                             script::kLearn,      script::kReceive,
                                             script::kInformation, script::kTransfer,
                                             script::kParameter,  script::kTimerText};
  if (size < 1) return 0;
  LinePort port;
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
      for (std::size_t i = 0; i < n && at < size; ++i) port.incoming.push_back(static_cast<char>(data[at++]));
      port.pending = (n == 255) ? 1 : 0;
    } else {
      port.pending = 0;
    }
    engine.TimerInt();
    if (++ticks > 100000) __builtin_trap();  // a session that never ends
  }
  return 0;
}
