// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the unit keeps, and the text form in which zeku17-sim saves it
// between runs (one "key value" line per setting, memory and timer entry).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TimerText.h"

namespace zecon::sim {

struct UnitState {
  static constexpr std::size_t kMemories = 100;
  static constexpr std::size_t kMaxTimerEntries = 100;

  std::array<std::string, kMemories> memories;  // signal texts, empty when unused
  std::string learned;                          // the last learned signal, empty before any
  // The unit's clock runs with the host's: unit time = host local time + offset.
  std::int64_t clockOffsetSeconds = 0;
  int adjustTenths = 0;        // clock correction, -99..99 (-9.9 s .. +9.9 s)
  std::string password = "0000";
  int answerTime = 8;          // seconds before it answers an outside line, 1..19
  int sendWaitTenths = 5;      // 1..9
  int ratio = 0;               // output ratio, 0..9
  std::vector<TimerEntry> timer;

  bool operator==(const UnitState&) const = default;
};

std::string StateText(const UnitState& state);

// Reads a text written by StateText. On a malformed text returns false and says
// which line is wrong in `error`; `state` is then left as it was.
bool ParseStateText(std::string_view text, UnitState& state, std::string& error);

}  // namespace zecon::sim
