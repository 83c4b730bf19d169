// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the simulated unit: command framing, the timer text
// and every command reader must take anything without reading or writing out
// of bounds, and what the unit keeps must survive its own state file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "InfoReply.h"
#include "Unit.h"
#include "UnitState.h"

using namespace zecon::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the faults, so their paths are explored too.
  UnitOptions options;
  options.clock = [] { return std::int64_t{831935133'000}; };
  options.faults.silent = data[0] & 1;
  options.faults.noise = (data[0] >> 1) & 3;
  if (data[0] & 8) options.faults.replyLength = data[0] >> 4;
  Unit unit(options);
  // The unit builds its log lines only while a log is open: open for inputs of
  // odd length, so that the log lines and the unit without a log are both fuzzed.
  std::size_t logged = 0;
  if (size % 2 == 1) unit.SetLogSink([&](const std::string& line) { logged += line.size(); });

  // A NUL byte stands for a quiet line; the rest goes in as it comes.
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty()) {
    std::size_t cut = rest.find('\0');
    unit.Receive(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    unit.Pause();
    rest.remove_prefix(cut + 1);
  }
  unit.Pause();

  const UnitState& state = unit.State();
  UnitState reread;
  std::string error;
  if (!ParseStateText(StateText(state), reread, error) || !(reread == state)) __builtin_trap();
  std::string reply = InformationReply(state, unit.Now());
  std::size_t timer = reply.find("TIMER");
  if (timer == std::string::npos || timer + 5 > 255) __builtin_trap();
  return 0;
}
