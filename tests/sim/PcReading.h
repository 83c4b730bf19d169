// SPDX-License-Identifier: GPL-3.0-or-later
// How the PC reads what the unit sends, so that the simulator's replies are
// checked against the reader, not against its own writer: the program's own
// reading of the information reply, and (until the program has them as
// functions of their own) the day codes it writes and the filter of a
// learned-signal reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zecon::sim::test {

struct PcSettings {
  std::optional<std::string> date, time, password, ratio, answerTime, sendWait, adjust;
};

PcSettings ReadSettings(const std::string& reply);

// Timer lines "HH:MM NNROM day-word" (day words in UTF-8), in the order shown.
std::vector<std::string> ReadTimerLines(const std::string& reply);

// The day code the PC writes for a day word (UTF-8), or "" for none.
std::string DayCodeOf(const std::string& dayWord);

// Letters and digits of a "D199" reply without the first three; nullopt when
// the PC would time out (7 or fewer kept).
std::optional<std::string> ReadLearnedSignal(const std::string& reply);

}  // namespace zecon::sim::test
