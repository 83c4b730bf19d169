// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the reader of zeku17-sim's state file: a file a
// user may have edited must never crash it, and what it accepts must be
// written back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "UnitState.h"

using namespace zecon::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  UnitState state;
  std::string error;
  if (!ParseStateText(text, state, error)) return 0;
  UnitState again;
  if (!ParseStateText(StateText(state), again, error) || !(again == state)) __builtin_trap();
  return 0;
}
