// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnitState.h"

#include <charconv>
#include <cstdio>

#include "SignalText.h"

namespace zecon::sim {
namespace {

// Turns a UnitState into lines of text and back. StateText() writes the settings in a fixed order,
// while the reading side accepts them in any order: ParseStateText() cuts the text into lines and
// ParseLine() checks each value before storing it. All lines go into a fresh state that replaces
// the caller's only after the last one has passed. A missing key therefore keeps its default, a
// repeated setting keeps its last value, and timer lines add up.
bool ParseInt(std::string_view text, long long min, long long max, long long& value) {
  if (text.empty()) return false;
  // from_chars takes a minus but neither a plus nor leading spaces, and reports a number too large
  // for the type. Comparing `end` with the end of the text refuses leftovers such as "5x".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

// For fields of fixed width: unlike ParseInt() it insists on leading zeros and takes no sign.
bool IsDigits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits off the first space-separated word.
std::string_view NextWord(std::string_view& rest) {
  // Without a space the whole remainder is the word and `rest` becomes empty. Two spaces in a row
  // give an empty word, as only one is skipped.
  std::size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

// One line into `state`; false when it is malformed.
bool ParseLine(std::string_view line, UnitState& state) {
  std::string_view rest = line;
  std::string_view key = NextWord(rest);
  long long n = 0;
  if (key == "password") {
    if (!IsDigits(rest, 4)) return false;
    state.password.assign(rest);
  } else if (key == "answer_time") {
    if (!ParseInt(rest, 1, 19, n)) return false;
    state.answerTime = static_cast<int>(n);
  } else if (key == "send_wait") {
    if (!ParseInt(rest, 1, 9, n)) return false;
    state.sendWaitTenths = static_cast<int>(n);
  } else if (key == "ratio") {
    if (!ParseInt(rest, 0, 9, n)) return false;
    state.ratio = static_cast<int>(n);
  } else if (key == "adjust") {
    if (!ParseInt(rest, -99, 99, n)) return false;
    state.adjustTenths = static_cast<int>(n);
  } else if (key == "clock_offset") {
    // About ±300,000 years: far enough for any date the unit accepts.
    if (!ParseInt(rest, -10'000'000'000'000LL, 10'000'000'000'000LL, n)) return false;
    state.clockOffsetSeconds = n;
  } else if (key == "learned") {
    if (!IsSignalText(rest)) return false;
    state.learned.assign(rest);
  } else if (key == "memory") {
    std::string_view number = NextWord(rest);
    if (!IsDigits(number, 2) || !IsSignalText(rest)) return false;
    // Two checked digits give 0 to 99, so the index always lies within the 100 memories.
    const auto memory = static_cast<std::size_t>((number[0] - '0') * 10 + (number[1] - '0'));
    state.memories[memory].assign(rest);
  } else if (key == "timer") {
    // timer DD|-- HHMM NN ROM|RAM
    std::string_view day = NextWord(rest);
    std::string_view time = NextWord(rest);
    std::string_view code = NextWord(rest);
    // The whole remainder, not just the next word, so anything after ROM or RAM makes the line
    // malformed.
    std::string_view kind = rest;
    TimerEntry entry;
    if (day != "--") {
      // The size test refuses "5" where "05" is meant. A day of "--" skips this block and leaves
      // the entry's default day code.
      if (!ParseInt(day, 0, 99, n) || day.size() != 2 || !IsDayCode(static_cast<int>(n)))
        return false;
      entry.dayCode = static_cast<int>(n);
    }
    if (!IsDigits(time, 4) || !IsDigits(code, 2) || (kind != "ROM" && kind != "RAM")) return false;
    entry.hour = (time[0] - '0') * 10 + (time[1] - '0');
    entry.minute = (time[2] - '0') * 10 + (time[3] - '0');
    if (entry.hour > 23 || entry.minute > 59) return false;
    entry.code = (code[0] - '0') * 10 + (code[1] - '0');
    entry.rom = kind == "ROM";
    // The limit counts over the whole text: the 101st timer line makes it malformed.
    if (state.timer.size() >= UnitState::kMaxTimerEntries) return false;
    state.timer.push_back(entry);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// An empty learned signal and empty memories get no line; reading the text back leaves them empty
// by default.
std::string StateText(const UnitState& state) {
  std::string out = "# zeku17-sim state\n";
  out += "password " + state.password + "\n";
  out += "answer_time " + std::to_string(state.answerTime) + "\n";
  out += "send_wait " + std::to_string(state.sendWaitTenths) + "\n";
  out += "ratio " + std::to_string(state.ratio) + "\n";
  out += "adjust " + std::to_string(state.adjustTenths) + "\n";
  out += "clock_offset " + std::to_string(state.clockOffsetSeconds) + "\n";
  if (!state.learned.empty()) out += "learned " + state.learned + "\n";
  for (std::size_t i = 0; i < state.memories.size(); ++i) {
    if (state.memories[i].empty()) continue;
    // Always two digits, as ParseLine() demands: memory 7 is written as "07".
    char number[3] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), '\0'};
    out += std::string("memory ") + number + " " + state.memories[i] + "\n";
  }
  for (const TimerEntry& e : state.timer) {
    char line[64];
    char day[8] = "--";
    if (e.dayCode != kNoDayCode) std::snprintf(day, sizeof day, "%02d", e.dayCode % 100);
    // The remainders keep the numbers short enough for the buffer. Day code 5, 7:30, code 12 from
    // ROM becomes "timer 05 0730 12 ROM".
    std::snprintf(line, sizeof line, "timer %s %02d%02d %02d %s\n", day, e.hour % 100,
                  e.minute % 100, e.code % 100, e.rom ? "ROM" : "RAM");
    out += line;
  }
  return out;
}

bool ParseStateText(std::string_view text, UnitState& state, std::string& error) {
  UnitState parsed;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the number in the error is the one
    // an editor shows.
    ++lineNumber;
    // Accepts files with CR LF line ends; otherwise the CR would be taken as part of the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!ParseLine(line, parsed)) {
      error = "line " + std::to_string(lineNumber) + " is not a valid state line";
      return false;
    }
  }
  state = std::move(parsed);
  return true;
}

}  // namespace zecon::sim
