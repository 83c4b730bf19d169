// SPDX-License-Identifier: GPL-3.0-or-later
// Timer lines of the easy setting: "HH:MM", a space, the code key, a space,
// the day word. The start-time check and the pieces a press records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zecon {

// ListTimer and ListEasy together hold at most this many lines after an append.
inline constexpr int kTimerLineLimit = 60;

// nullopt when the start time is a time of day "HH:MM" (00:00 to 23:59), else
// the status-line message (CP932) that refuses it. The refusals' texts are
// kept for the program's life, so a refusal may be held as a view.
std::optional<std::string_view> StartTimeRefusal(std::string_view text);

// nullopt when the line is a timer line as the list holds them: a start time
// that StartTimeRefusal accepts, a space, a code key (two digits and "ROM" or
// "RAM"), a space and one of the 19 day words; else the message (CP932),
// StartTimeRefusal's for a bad start time.
std::optional<std::string_view> TimerLineRefusal(std::string_view line);

// The code key of a unit code: "05*" -> "05ROM", "12#" -> "12RAM"; nullopt for
// anything but two digits and "*" or "#".
std::optional<std::string> CodeKeyOfCode(std::string_view code);

// Characters 7 to 11 of a timer line: its code key ("10ROM"), or what of them
// the line has.
std::string CodeKeyOfLine(std::string_view line);

// The timer line of a recorded press (cut to 255 bytes).
std::string TimerLine(std::string_view startTime, std::string_view codeKey, std::string_view dayWord);

}  // namespace zecon
