// SPDX-License-Identifier: GPL-3.0-or-later
// Signals the simulated unit "learns" when no signal was given on its command
// line: codes of common remote-control formats, as the unit would capture them.
#pragma once

#include <string>
#include <vector>

namespace zecon::sim {

struct NamedSignal {
  std::string name;
  std::string text;  // a signal text
};

// In a fixed order: each "L99" takes the next one, so that successive
// learnings give different signals.
const std::vector<NamedSignal>& BuiltinSignals();

}  // namespace zecon::sim
