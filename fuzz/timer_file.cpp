// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the lines of a timer file (split at line feeds), through the
// check each line of "zecon-cli timer put" passes: an accepted line is a
// timer line whose header and item the timer text builds in full.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/link/Commands.h"
#include "core/timer/TimerLine.h"
#include "core/timer/TimerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const std::size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, end);
    if (!zecon::TimerLineRefusal(line)) {
      if (line.size() < 13 || line[2] != ':' || line[5] != ' ' || line[11] != ' ') __builtin_trap();
      // The clear mark, the line's time header (6 bytes, or 8 with a day
      // code) and its code item (4 bytes, ended by "*" or "#").
      const std::optional<std::string> text = zecon::BuildTimerText({std::string(line)}, 64);
      if (!text || !text->starts_with(zecon::command::kTimerClear)) __builtin_trap();
      const std::size_t header = text->size() - zecon::command::kTimerClear.size() - 4;
      if (header != 6 && header != 8) __builtin_trap();
      const std::string_view item = std::string_view(*text).substr(text->size() - 4);
      if (item[0] != '*' || (item[3] != '*' && item[3] != '#')) __builtin_trap();
    }
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return 0;
}
