// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the lines of the timer list (split at line feeds): the timer
// text built from them starts with the clear mark, takes at most 12 bytes a
// line, and is refused rather than cut when it would not fit the info buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/FixedText.h"
#include "core/timer/TimerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (;;) {
    std::size_t end = bytes.find('\n');
    lines.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  // A small capacity as well, so that refusals are reached with short inputs.
  for (std::size_t capacity : {std::size_t{3000}, std::size_t{64}}) {
    std::optional<std::string> text = zecon::BuildTimerText(lines, capacity);
    if (!text) {
      if (9 + lines.size() * 12 <= capacity) __builtin_trap();  // refused although it fits
      continue;
    }
    if (text->size() > capacity || text->size() > 9 + lines.size() * 12 || text->rfind("##999999#", 0) != 0)
      __builtin_trap();
    zecon::FixedText<3000> info;
    info.Set(*text);
    // The text goes out whole unless a NUL in a line ends it, as it would end the buffer's C string.
    if (text->find('\0') == std::string::npos && info.View() != *text) __builtin_trap();
  }
  return 0;
}
