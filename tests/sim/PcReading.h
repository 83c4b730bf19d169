// How the PC reads what the unit sends, rebuilt here from the PC's rules so
// that the simulator's replies are checked against the reader, not against
// its own writer: PickWords, the information reply's keywords and timer
// entries, and the alphanumeric filter of a learned-signal reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zecon::sim::test {

struct PcSettings {
  std::optional<std::string> date, time, password, ratio, answerTime, sendWait, adjust;
};

PcSettings ReadSettings(const std::string& reply);

// Timer lines "HH:MM NNROM day-word" (day words in UTF-8), in reply order.
std::vector<std::string> ReadTimerLines(const std::string& reply);

// The day code the PC writes for a day word (UTF-8), or "" for none.
std::string DayCodeOf(const std::string& dayWord);

// Letters and digits of a "D199" reply without the first three; nullopt when
// the PC would time out (7 or fewer kept).
std::optional<std::string> ReadLearnedSignal(const std::string& reply);

}  // namespace zecon::sim::test
