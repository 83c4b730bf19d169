// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's timer schedule read, replaced and cleared: the timer page's
// 情報取得 and 転送, zecon-cli timer get, put and clear come here. The
// schedule is read with the information request (Information.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/link/SessionRequest.h"

namespace zecon {

// The unit's schedule cleared: the clear mark alone.
TSessionRequest TimerClearRequest();

enum class TTimerRefusal {
  TooLong,  // the timer text would not fit what the engine sends it from
};
// `lines` as the unit's whole schedule in one write; no lines clear it (as
// TimerClearRequest). A schedule cut to fit would reach the unit without
// its last entries, so one too long is refused.
struct TTimerPut {
  TSessionRequest Request;
  bool Clears = false;
  std::optional<TTimerRefusal> Refusal;
};
TTimerPut TimerPut(const std::vector<std::string>& lines);

}  // namespace zecon
