// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli timer get, put and clear: the unit's timer schedule as a file.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zecon::cli {

class TCliContext;

// "-" names standard output for "timer get" and standard input for "timer put".
inline constexpr std::string_view kStandardStream = "-";

// To the file `path`, or standard output for "-" or none.
int TimerGet(TCliContext& c, const std::string& path);
// The lines of the file `path` ("-": standard input) in place of the schedule.
int TimerPut(TCliContext& c, const std::string& path);
int TimerClear(TCliContext& c);

// A timer line (CP932) as --json gives it: {"time", "code", "day"}.
nlohmann::json TimerLineJson(const std::string& cp932);

}  // namespace zecon::cli
