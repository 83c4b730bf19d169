// SPDX-License-Identifier: GPL-3.0-or-later
// What one exchange with the unit is: the script the engine runs and the
// texts it sends. The actions make these; every front end hands them to
// SessionEngine::StartSession as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zecon {

struct TSessionRequest {
  std::string_view Script;                // one of script::k*; empty: nothing to send
  std::optional<std::string> CommandText; // what "C" writes; unset: left as it was
  std::optional<std::string> SendText;    // what "D" writes; unset: left as it was
  std::optional<std::string> TimerText = std::nullopt;  // what "T" writes; unset: left as it was
  bool operator==(const TSessionRequest&) const = default;
};

}  // namespace zecon
