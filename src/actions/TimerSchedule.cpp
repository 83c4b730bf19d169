// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/TimerSchedule.h"

#include "core/link/Commands.h"
#include "core/link/SessionEngine.h"
#include "core/timer/TimerText.h"

namespace zecon {

// Builds the exchanges that clear or replace the unit's timer schedule.
TSessionRequest TimerClearRequest() {
  return {script::kTimerClear, std::string(command::kTimerClear), std::nullopt, std::nullopt};
}

TTimerPut TimerPut(const std::vector<std::string>& lines) {
  TTimerPut put;
  if (lines.empty()) {
    put.Clears = true;
    put.Request = TimerClearRequest();
    return put;
  }
  // The limit is the capacity of the engine's InfoBuffer, not of its SendText; no text back means
  // the lines do not fit, and Request stays empty.
  std::optional<std::string> text = BuildTimerText(lines, decltype(SessionEngine::InfoBuffer)::kCapacity);
  if (!text) {
    put.Refusal = TTimerRefusal::TooLong;
    return put;
  }
  put.Request = {script::kTimerText, std::nullopt, std::nullopt, std::move(*text)};
  return put;
}

}  // namespace zecon
