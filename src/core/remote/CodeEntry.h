// SPDX-License-Identifier: GPL-3.0-or-later
// What a press records in code-entry mode: the timer line made of the start
// time, the code registered to the button and the day, or the refusal when
// the button has no code of the form the timer understands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

struct TCodeEntryResult {
  std::optional<std::string> Line;  // the timer line to record (CP932); nullopt: refused
  std::string Refusal;              // the status-line message when refused (CP932)
};

// Looks the button up in the registry's entry lines: the first line of the
// button key whose kind is CODE (DATA lines are passed over), and its code of
// two digits and "*" or "#". An empty maker names no button.
TCodeEntryResult CodeEntryLine(const std::vector<std::string>& registryLines, std::string_view maker,
                               std::string_view category, int number, std::string_view startTime,
                               std::string_view dayWord);

}  // namespace zecon
