// SPDX-License-Identifier: GPL-3.0-or-later
// The timer text that replaces the unit's schedule: the clear mark, then for
// each run of timer lines with the same time header that header once and one
// code item per line. Built by character positions of the lines, which are
// not validated; the text never grows past the capacity it is built for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// Only this many leading bytes of a timer line are looked at.
inline constexpr std::size_t kTimerLineLook = 100;

// The two-digit day code of a line ("00" Sunday .. "22" Monday to Saturday),
// found by a space and the day word; empty for "当日", "毎日" and anything else.
std::string TimerDayCode(std::string_view line);

// "*", day code, hour (characters 1-2), minute (characters 4-5), "*".
std::string TimeHeader(std::string_view line);

// "*", code number (characters 7-8), then "*" when the line holds "ROM", else "#".
std::string CodeItem(std::string_view line);

// The whole timer text for the lines; nullopt when it would hold more than
// `capacity` bytes (never the case for 249 lines or fewer). `capacity` holds
// the clear mark at least, so that no lines always fit.
std::optional<std::string> BuildTimerText(const std::vector<std::string>& lines, std::size_t capacity);

}  // namespace zecon
