// SPDX-License-Identifier: GPL-3.0-or-later
// Which registry entry a press of a numbered button sends: a plain function
// over the entry lines; what it sends is the press action's (actions/Press).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// The index of the line a press sends: the first line of the button key, or
// the line right after it when that one has the same key and `dataFirst`
// (FirstSend "DATA") asks for the second. nullopt when no line has the key.
std::optional<std::size_t> FindButtonEntry(const std::vector<std::string>& lines, std::string_view buttonKey,
                                           bool dataFirst);

}  // namespace zecon
