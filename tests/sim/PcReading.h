// SPDX-License-Identifier: GPL-3.0-or-later
// How the PC reads what the unit sends and writes what the unit reads, so
// that the simulator is checked against the program's own code, not against
// itself: the program's reading of the information reply and of a
// learned-signal reply, and the timer text it writes.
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

// The timer text the PC writes for timer lines "HH:MM NNRAM day-word" (UTF-8).
std::string TimerTextOf(const std::vector<std::string>& lines);

// The signal the PC keeps of a "D199" reply, as its session collects it;
// nullopt when the PC times out instead.
std::optional<std::string> ReadLearnedSignal(const std::string& reply);

}  // namespace zecon::sim::test
