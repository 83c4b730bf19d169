// SPDX-License-Identifier: GPL-3.0-or-later
#include "PcReading.h"

#include "core/device/InfoReply.h"
#include "core/link/Commands.h"
#include "core/link/SessionEngine.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerText.h"
#include "support/FakeSerialPort.h"

namespace zecon::sim::test {
namespace {

// Tells whether the session kept a learned signal; says nothing else.
class SignalHost : public SessionHost {
 public:
  int PortItemIndex() const override { return 0; }
  void ErrorOut(const std::string&) override {}
  void StatusText(const std::string&) override {}
  void SetTimerEnabled(bool) override {}
  void InfoReplyComplete() override {}
  bool AcceptSignal(std::string_view signal) override {
    working = std::string(signal);
    return true;
  }
  void SignalReceived() override { received = true; }
  bool received = false;
  std::string working;  // the signal the engine delivered
};

}  // namespace

// The values are matched by position, so this order must follow the declaration order in
// PcSettings.
PcSettings ReadSettings(const std::string& reply) {
  TDeviceFields f = ParseDeviceFields(reply.c_str());
  return {f.Date, f.Time, f.Password, f.Ratio, f.AnswerTime, f.SendWait, f.TimeAdjust};
}

// The parser's lines are Shift-JIS; converting them lets tests compare with UTF-8 literals.
std::vector<std::string> ReadTimerLines(const std::string& reply) {
  std::vector<std::string> lines;
  for (const std::string& line : ParseTimerLines(reply.c_str())) lines.push_back(SjisToUtf8(line));
  return lines;
}

std::string TimerTextOf(const std::vector<std::string>& lines) {
  std::vector<std::string> converted;
  for (const std::string& line : lines) converted.push_back(Sjis(line));
  return BuildTimerText(converted, decltype(SessionEngine::InfoBuffer)::kCapacity).value_or("");
}

std::optional<std::string> ReadLearnedSignal(const std::string& reply) {
  ::zecon::test::FakeSerialPort port;
  SignalHost host;
  SessionEngine engine(port, host);
  port.Arrive(reply);
  // The receive script's collecting step alone: the handshake and the
  // command went before the reply.
  const std::string_view collect = script::kReceive.substr(script::kReceive.find('R'));
  if (engine.StartSession(collect) != 0) return std::nullopt;
  // Ticks of the engine's own count, not of a clock; a session that runs
  // longer than this is stuck.
  for (int tick = 0; engine.SessionBusy() && tick < 10000; ++tick) engine.TimerInt();
  if (!host.received) return std::nullopt;
  return host.working;
}

}  // namespace zecon::sim::test
