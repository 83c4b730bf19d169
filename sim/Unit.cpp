// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit.h"

#include "BuiltinSignals.h"
#include "HostClock.h"
#include "InfoReply.h"
#include "SignalText.h"
#include "TimerText.h"

namespace zecon::sim {
namespace {

// What precedes the learned signal in the answer to "D199": the PC drops the
// first three letters and digits it keeps.
constexpr std::string_view kSignalHeader = "DAT";
constexpr char kNoiseByte = '?';

// Compares the range directly instead of calling isdigit, so a byte above 127, which may be
// negative as a char, is simply no digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text as well, so a caller that needs a certain length must check that
// separately, as Setting() does.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// Reads two characters without checking them: the caller must have made sure that both exist and
// are digits. "07" gives 7, and the range 0 to 99 matches the indices of `memories`.
int TwoDigits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

}  // namespace

// The default clock has to be in place before the start time is read from it, since calling an
// empty std::function throws.
Unit::Unit(UnitOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = HostLocalMilliseconds;
  startMs_ = options_.clock();
}

void Unit::SetState(UnitState state) {
  state_ = std::move(state);
  Changed();
}

// Now() and SetDateOrClock() both take the host's time from here, so an offset is computed and
// applied with the same rounding.
std::int64_t Unit::HostSeconds() const { return FloorDiv(options_.clock(), 1000); }

CivilTime Unit::Now() const { return FromSeconds(HostSeconds() + state_.clockOffsetSeconds); }

// Feeds the reader byte by byte and joins the answers in order. One step can bring both a command
// and a handshake, as when a "Q" ends an upload. The command must run first, because Execute()
// sets the flags by which Answer() decides whether that "Q" gets its "A".
std::string Unit::Receive(std::string_view bytes) {
  // A PC that waits for an answer asks again on every tick (100 ms); a line
  // quiet for longer means it gave up, and the next exchange starts afresh.
  const std::int64_t now = options_.clock();
  // A gap of 999 ms keeps the flags, one of 1000 ms clears them. Local time can also jump
  // backwards; that counts as a fresh start too, or a refusal could last until the clock had
  // caught up.
  if (now - lastInputMs_ >= kRefusalHoldsMs || now < lastInputMs_) refused_ = answered_ = false;
  lastInputMs_ = now;
  std::string out;
  for (char c : bytes) {
    CommandReader::Step step = reader_.Feed(c);
    if (step.command) out += Execute(*step.command);
    if (step.handshake) out += Answer();
  }
  return out;
}

std::string Unit::Pause() {
  std::optional<Command> command = reader_.Pause();
  return command ? Execute(*command) : std::string();
}

// Only the handshake flags are reset; the state and its revision stay as they are.
void Unit::Hangup() { refused_ = answered_ = false; }

std::string Unit::Answer() {
  // A refused command shows only as a missing "A".
  if (options_.faults.silent || refused_) return {};
  if (options_.faults.unansweredRepeats && answered_) return {};
  // Noted whether or not the fault is switched on; Execute() clears it, so the first "Q" after the
  // next command is answered again.
  answered_ = true;
  return std::string(options_.faults.noise, kNoiseByte) + "A";
}

// Only shortens, never pads: with replyLength 10 a reply of 8 bytes goes out whole, and with 0
// nothing is left. The cut counts the header and the line end as well.
std::string Unit::Reply(std::string bytes) const {
  if (options_.faults.silent) return {};
  if (options_.faults.replyLength && bytes.size() > *options_.faults.replyLength)
    bytes.resize(*options_.faults.replyLength);
  return bytes;
}

JsonLine Unit::Line() const {
  // Without a log nobody reads the line: it is not built, nor the clock asked.
  JsonLine line(static_cast<bool>(logSink_));
  if (logSink_) line.AddSeconds("t", options_.clock() - startMs_);
  return line;
}

// `signal` is null for a ROM code, whose line then has no "signal" field.
void Unit::Sending(Record& record, std::string_view source, std::string_view code,
                   const std::string* signal) const {
  // The events are only for the log.
  if (!logSink_) return;
  JsonLine line = Line();
  line.Add("event", "sending").Add("source", source).Add("code", code);
  if (signal) line.Add("signal", *signal);
  record.events.push_back(std::move(line));
}

// Recognises a command by its shape, lets one handler act on it and then settles flags and log.
// The order of the tests matters: an overlong command is refused before its text is looked at, and
// whole texts such as "L99" are compared before the tests by first letter.
std::string Unit::Execute(const Command& command) {
  const std::string_view text = command.text;
  // Made before the handler runs, so "t" is the time the command was taken; each event line gets
  // its own time later.
  Record record{Line(), {}};
  record.command.Add("cmd", text);
  std::string reply;

  if (command.overflow) {
    record.Refuse("unknown", "too long");
  } else if (text == "I") {
    reply = Information(record);
  } else if (text == "L99") {
    Learn(record);
  } else if (text == "D199") {
    reply = ReadLearned(record);
  } else if (text.size() == 3 && IsDigit(text[0]) && IsDigit(text[1]) &&
             (text[2] == '*' || text[2] == '#')) {
    SendCode(text, record);
  } else if (text[0] == 'P' || (text.size() >= 2 && text[0] == 'E' &&
                                std::string_view("02345").find(text[1]) != std::string_view::npos)) {
    // The second character decides for "E": "E1" or a lone "E" does not come here and ends as
    // unknown.
    Setting(text, record);
  } else if (text.size() >= 3 && text.substr(0, 2) == "**" && text.back() == '*' &&
             (text.size() == 9 || text.size() == 11)) {
    // Strips the two leading stars and the closing one: "**19961213*" has 11 characters and passes
    // on the 8 digits "19961213", while 9 characters leave the 6 of a time.
    SetDateOrClock(text.substr(2, text.size() - 3), record);
  } else if (text[0] == 'U') {
    // Gets the whole command, since the way it ended decides whether the signal is also sent.
    Upload(command, record);
  } else if (text.substr(0, kTimerClear.size()) == kTimerClear) {
    Timer(text, record);
  } else {
    record.Refuse("unknown",
                  command.end == CommandEnd::Form ? "unknown command" : "incomplete command");
  }

  // Set after every command, so an accepted one also lifts an earlier refusal.
  refused_ = record.refused;
  answered_ = false;
  if (logSink_) {
    // Written only now because the handlers keep adding fields; the command's line goes before the
    // signals it sent.
    logSink_(record.command.Finish());
    for (const JsonLine& event : record.events) logSink_(event.Finish());
  }
  return reply;
}

std::string Unit::Information(Record& record) {
  record.command.Add("kind", "information");
  // A reply that is set but empty still replaces the built-in one, as the optional is tested and
  // not its text.
  return Reply(options_.infoReply ? *options_.infoReply : InformationReply(state_, Now()));
}

void Unit::Learn(Record& record) {
  record.command.Add("kind", "learn");
  // Stands for the user pointing a remote control at the unit.
  const std::vector<NamedSignal>& builtin = BuiltinSignals();
  state_.learned = options_.learnable.empty()
                       ? builtin[nextLearn_ % builtin.size()].text
                       : options_.learnable[nextLearn_ % options_.learnable.size()];
  // Counts on without a reset; the remainder wraps it, so two learnable texts come as first,
  // second, first.
  ++nextLearn_;
  Changed();
  record.command.Add("signal", state_.learned);
}

std::string Unit::ReadLearned(Record& record) {
  record.command.Add("kind", "read_learned");
  if (state_.learned.empty()) {
    // No answer at all: the PC times out.
    record.Error("nothing learned");
    return {};
  }
  return Reply(std::string(kSignalHeader) + state_.learned + "\r\n");
}

// Execute() has checked the two digits and the closing character. A ROM code is reported without a
// lookup, whereas a RAM code needs a filled memory and is refused otherwise.
void Unit::SendCode(std::string_view text, Record& record) {
  const std::string_view code = text.substr(0, 2);
  if (text[2] == '*') {
    record.command.Add("kind", "rom_code");
    Sending(record, "ROM", code, nullptr);
    return;
  }
  record.command.Add("kind", "ram_code");
  const std::string& signal = state_.memories[static_cast<std::size_t>(TwoDigits(code))];
  if (signal.empty()) {
    record.Error("memory empty");
    return;
  }
  Sending(record, "RAM", code, &signal);
}

// Cuts off the "P" or "E" with its digit and lets `number` check the rest. `result` is written
// only when length, digits and range all fit, so a refused value never reaches the state.
void Unit::Setting(std::string_view text, Record& record) {
  std::string_view value = text.substr(text[0] == 'P' ? 1 : 2);
  auto number = [&](std::string_view kind, std::size_t digits, int min, int max, int& result) {
    record.command.Add("kind", kind);
    if (value.size() != digits || !AllDigits(value)) {
      // "E05" leaves the value "5", one digit where two are needed, and is reported as incomplete.
      record.Error(value.size() < digits ? "incomplete command" : "not digits");
      return false;
    }
    int n = 0;
    // Cannot overflow: the length check above allows four digits at most.
    for (char c : value) n = n * 10 + (c - '0');
    if (n < min || n > max) {
      record.Error("out of range");
      return false;
    }
    result = n;
    return true;
  };

  int n = 0;
  bool taken = false;
  if (text[0] == 'P') {
    // Kept as text, because "P0042" must retain its leading zeros; the number in `n` serves only
    // for the check.
    if ((taken = number("password", 4, 0, 9999, n))) state_.password = std::string(value);
  } else if (text[1] == '0') {
    if ((taken = number("answer_time", 2, 1, 19, n))) state_.answerTime = n;
  } else if (text[1] == '2') {
    if ((taken = number("send_wait", 1, 1, 9, n))) state_.sendWaitTenths = n;
  } else if (text[1] == '3') {
    if ((taken = number("ratio", 1, 0, 9, n))) state_.ratio = n;
  } else {
    // E4: plus, E5: minus; units and tenths of a second.
    if ((taken = number("adjust", 2, 0, 99, n))) state_.adjustTenths = text[1] == '5' ? -n : n;
  }
  if (taken) Changed();
}

void Unit::SetDateOrClock(std::string_view digits, Record& record) {
  bool date = digits.size() == 8;
  record.command.Add("kind", date ? "date" : "clock");
  if (!AllDigits(digits)) {
    record.Error("not digits");
    return;
  }
  // Starting from the current time lets a date command keep the time of day and a clock command
  // keep the date.
  CivilTime now = Now();
  if (date) {
    // "19961213" gives 19 * 100 + 96 = 1996, month 12, day 13.
    now.year = TwoDigits(digits.substr(0, 2)) * 100 + TwoDigits(digits.substr(2, 2));
    now.month = TwoDigits(digits.substr(4, 2));
    now.day = TwoDigits(digits.substr(6, 2));
    if (now.year < 1 || !IsValidDate(now.year, now.month, now.day)) {
      record.Error("invalid date");
      return;
    }
  } else {
    now.hour = TwoDigits(digits.substr(0, 2));
    now.minute = TwoDigits(digits.substr(2, 2));
    now.second = TwoDigits(digits.substr(4, 2));
    if (!IsValidTimeOfDay(now.hour, now.minute, now.second)) {
      record.Error("invalid time");
      return;
    }
  }
  // Stores the distance to the host's clock rather than the time itself, so the unit's clock runs
  // on. Set to 1600 s while the host is at 1000 s, the offset is 600.
  state_.clockOffsetSeconds = ToSeconds(now) - HostSeconds();
  Changed();
}

// Writes the memory only after every check has passed, so a refused upload leaves the old signal
// in place.
void Unit::Upload(const Command& command, Record& record) {
  std::string_view text = command.text;
  // Closed by "#": "U99", signal, "99#" stores in memory 99 and sends it.
  // Otherwise "U", two digits, signal, ended by the next "Q" or a pause.
  bool send = command.end == CommandEnd::Form;
  record.command.Add("kind", send ? "upload_send" : "upload");
  if (text.size() < 3 || !IsDigit(text[1]) || !IsDigit(text[2])) {
    record.Error("no memory number");
    return;
  }
  const std::string_view memory = text.substr(1, 2);
  record.command.Add("memory", memory);
  std::string_view signal = text.substr(3);
  if (send) {
    // The length is tested before the subtraction, which would wrap around on a shorter text. For
    // "U99", a signal and "99#", the closing "99#" is still part of `signal` here and is taken off
    // below.
    if (memory != "99" || signal.size() < 3 || signal.substr(signal.size() - 3) != "99#") {
      record.Error("a sent upload must be U99...99#");
      return;
    }
    signal.remove_suffix(3);
  }
  if (!IsSignalText(signal)) {
    // The words of the refusal only for the log.
    record.Error(record.command.Built() ? SignalTextProblem(signal) : std::string());
    return;
  }
  std::string& slot = state_.memories[static_cast<std::size_t>(TwoDigits(memory))];
  slot = signal;
  Changed();
  // Comes after the store, so the log shows the text that memory 99 now holds.
  if (send) Sending(record, "RAM", memory, &slot);
}

// Replaces the whole list instead of adding to it. Malformed pieces are counted as "ignored" and
// do not refuse the command, so the entries that could be read still take effect.
void Unit::Timer(std::string_view text, Record& record) {
  std::string_view items = text.substr(kTimerClear.size());
  state_.timer.clear();
  if (items.empty()) {
    record.command.Add("kind", "timer_clear");
  } else {
    TimerItems parsed = ParseTimerItems(items, UnitState::kMaxTimerEntries);
    state_.timer = std::move(parsed.entries);
    record.command.Add("kind", "timer").Add("entries", static_cast<std::int64_t>(state_.timer.size()));
    if (parsed.ignored > 0) record.command.Add("ignored", static_cast<std::int64_t>(parsed.ignored));
  }
  Changed();
}

}  // namespace zecon::sim
