#include "UnitState.h"

#include <bit>
#include <charconv>

#include "PutText.h"
#include "SignalText.h"

namespace zecon::sim {
namespace {

bool ParseInt(std::string_view text, long long min, long long max, long long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

bool IsDigits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits off the first space-separated word.
std::string_view NextWord(std::string_view& rest) {
  std::size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

// The memories a text held, one bit each.
struct MemorySet {
  std::uint64_t bits[2] = {};
  void Add(std::size_t memory) { bits[memory / 64] |= std::uint64_t{1} << (memory % 64); }
};

// One line into `state`, noting a memory in `held`; false when it is malformed.
bool ParseLine(std::string_view line, UnitState& state, MemorySet& held) {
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
    const auto memory = static_cast<std::size_t>((number[0] - '0') * 10 + (number[1] - '0'));
    state.memories[memory].assign(rest);
    held.Add(memory);
  } else if (key == "timer") {
    // timer DD|-- HHMM NN ROM|RAM
    std::string_view day = NextWord(rest);
    std::string_view time = NextWord(rest);
    std::string_view code = NextWord(rest);
    std::string_view kind = rest;
    TimerEntry entry;
    if (day != "--") {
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
    if (state.timer.size() >= UnitState::kMaxTimerEntries) return false;
    state.timer.push_back(entry);
  } else {
    return false;
  }
  return true;
}

// `to = std::move(from)`, where `from` holds only the memories in `held`: the
// others of `to` are emptied and only those moved. Most memories are empty,
// and a hundred string moves or tests cost more than reading a short state
// text (under the fuzzer each test is a call).
void MoveState(UnitState&& from, const MemorySet& held, UnitState& to) {
  // Does not compile when UnitState gains a member, which must be moved here too.
  auto& [memories, learned, clockOffsetSeconds, adjustTenths, password, answerTime, sendWaitTenths,
         ratio, timer] = from;
  for (std::string& memory : to.memories) memory.clear();
  for (std::size_t word = 0; word < 2; ++word) {
    for (std::uint64_t bits = held.bits[word]; bits != 0; bits &= bits - 1) {
      const std::size_t i = 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
      to.memories[i] = std::move(memories[i]);
    }
  }
  to.learned = std::move(learned);
  to.clockOffsetSeconds = clockOffsetSeconds;
  to.adjustTenths = adjustTenths;
  to.password = std::move(password);
  to.answerTime = answerTime;
  to.sendWaitTenths = sendWaitTenths;
  to.ratio = ratio;
  to.timer = std::move(timer);
}

}  // namespace

std::string StateText(const UnitState& state) {
  // Sized for the longest fields first, written in place, then cut to length.
  // A timer line takes at most 25 characters: its numbers are cut to two digits.
  std::size_t room = 100 + 5 * kDecimalRoom + state.password.size() + state.learned.size() +
                     32 * state.timer.size();
  std::size_t memoryText = 0;
  for (const std::string& memory : state.memories) memoryText += memory.size();
  room += 11 * UnitState::kMemories + memoryText;
  std::string out;
  out.resize(room);
  char* to = out.data();
  to = PutText(to, "# zeku17-sim state\npassword ");
  to = PutText(to, state.password);
  to = PutText(to, "\nanswer_time ");
  to = PutDecimal(to, state.answerTime);
  to = PutText(to, "\nsend_wait ");
  to = PutDecimal(to, state.sendWaitTenths);
  to = PutText(to, "\nratio ");
  to = PutDecimal(to, state.ratio);
  to = PutText(to, "\nadjust ");
  to = PutDecimal(to, state.adjustTenths);
  to = PutText(to, "\nclock_offset ");
  to = PutDecimal(to, state.clockOffsetSeconds);
  *to++ = '\n';
  if (!state.learned.empty()) {
    to = PutText(to, "learned ");
    to = PutText(to, state.learned);
    *to++ = '\n';
  }
  // Many states hold no memory at all: then the walk that tests each of the
  // hundred is skipped, the sizes summed above having said so (under the
  // fuzzer each step and each test is a call).
  if (memoryText != 0) {
    for (std::size_t i = 0; i < state.memories.size(); ++i) {
      if (state.memories[i].empty()) continue;
      to = PutText(to, "memory ");
      *to++ = static_cast<char>('0' + i / 10);
      *to++ = static_cast<char>('0' + i % 10);
      *to++ = ' ';
      to = PutText(to, state.memories[i]);
      *to++ = '\n';
    }
  }
  // As "timer %s %02d%02d %02d %s\n" writes it, the day "--" or "%02d".
  for (const TimerEntry& e : state.timer) {
    to = PutText(to, "timer ");
    to = e.dayCode == kNoDayCode ? PutText(to, "--") : PutDecimal(to, e.dayCode % 100, 2);
    *to++ = ' ';
    to = PutDecimal(to, e.hour % 100, 2);
    to = PutDecimal(to, e.minute % 100, 2);
    *to++ = ' ';
    to = PutDecimal(to, e.code % 100, 2);
    to = PutText(to, e.rom ? " ROM\n" : " RAM\n");
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

bool ParseStateText(std::string_view text, UnitState& state, std::string& error) {
  UnitState parsed;
  MemorySet held;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!ParseLine(line, parsed, held)) {
      error = "line " + std::to_string(lineNumber) + " is not a valid state line";
      return false;
    }
  }
  MoveState(std::move(parsed), held, state);
  return true;
}

}  // namespace zecon::sim
