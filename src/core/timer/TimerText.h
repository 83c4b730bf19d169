// SPDX-License-Identifier: GPL-3.0-or-later
// The timer text that replaces the unit's schedule: the clear mark, then for
// each run of timer lines with the same time header that header once and one
// code item per line. A time header is "*", the day code, the hour
// (characters 1-2), the minute (characters 4-5) and "*"; the day code is two
// digits ("00" Sunday .. "22" Monday to Saturday), found by a space and the
// day word, and empty for "当日", "毎日" and anything else. A code item is "*",
// the code number (characters 7-8), then "*" when the line holds "ROM", else
// "#". Built by character positions of the lines, which are not validated;
// the text never grows past the capacity it is built for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zecon {

// Only this many leading bytes of a timer line are looked at.
inline constexpr std::size_t kTimerLineLook = 100;

// The whole timer text for the lines; nullopt when it would hold more than
// `capacity` bytes (never the case for 249 lines or fewer). `capacity` holds
// the clear mark at least, so that no lines always fit.
std::optional<std::string> BuildTimerText(const std::vector<std::string>& lines, std::size_t capacity);

}  // namespace zecon
