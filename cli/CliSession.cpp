// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSession.h"

#include <chrono>
#include <memory>
#include <thread>

#include "core/learning/SignalText.h"
#include "core/text/Cp932.h"

namespace zecon::cli {

volatile std::sig_atomic_t gInterrupted = 0;

CliSession::CliSession(SerialPort& port, int portItemIndex, std::function<void()> waitTick)
    : Engine(port, *this), portItemIndex_(portItemIndex), waitTick_(std::move(waitTick)) {}

bool CliSession::AcceptSignal(std::string_view signal) {
  // As the window: noise kept by the reception, or a reply cut at the
  // buffer's end, is no signal to keep.
  const std::string refusal = ReceivedSignalRefusal(signal, Engine.ReplyCut());
  if (refusal.empty()) {
    signal_ = signal;
    return true;
  }
  refusedSignal_ = true;
  message_ = refusal;
  return false;
}

TSessionEnd CliSession::Run(const TSessionRequest& request) {
  message_.clear();
  portFailed_ = false;
  refusedSignal_ = false;
  received_ = false;
  if (Engine.StartSession(request) != 0) return portFailed_ ? TSessionEnd::PortFailed : TSessionEnd::Refused;
  while (timerEnabled_) {
    waitTick_();
    if (gInterrupted) {
      Engine.CloseAtExit();
      return TSessionEnd::Interrupted;
    }
    Engine.TimerInt();
  }
  if (refusedSignal_) return TSessionEnd::Refused;
  // Every way a started session fails ends in the time-out message.
  if (message_ == TimeoutMessage()) return TSessionEnd::Timeout;
  return TSessionEnd::Done;
}

std::function<void()> CliSession::RealTicks() {
  // A deadline that moves on by 100 ms a tick, so the ticks keep their pace
  // however long a pass takes; a late tick is not made up for by a burst.
  auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  return [next] {
    *next = std::max(*next + std::chrono::milliseconds(100), std::chrono::steady_clock::now());
    std::this_thread::sleep_until(*next);
  };
}

}  // namespace zecon::cli
