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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

int TwoDigits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

}  // namespace

Unit::Unit(UnitOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = HostLocalMilliseconds;
  startMs_ = options_.clock();
  answer_ = std::string(options_.faults.noise, kNoiseByte) + "A";
}

void Unit::SetState(UnitState state) {
  state_ = std::move(state);
  Changed();
}

std::int64_t Unit::HostSeconds() const { return FloorDiv(options_.clock(), 1000); }

CivilTime Unit::Now() const { return FromSeconds(HostSeconds() + state_.clockOffsetSeconds); }

std::string Unit::Receive(std::string_view bytes) {
  // A PC that waits for an answer asks again on every tick (100 ms); a line
  // quiet for longer means it gave up, and the next exchange starts afresh.
  const std::int64_t now = options_.clock();
  if (now - lastInputMs_ >= kRefusalHoldsMs || now < lastInputMs_) refused_ = answered_ = false;
  lastInputMs_ = now;
  std::string out;
  while (!bytes.empty()) {
    unsigned events = 0;
    bytes.remove_prefix(reader_.Read(bytes, events));
    if (events & CommandReader::kCommand) Execute(reader_.Completed(), out);
    if (events & CommandReader::kHandshake) Answer(out);
  }
  return out;
}

std::string Unit::Pause() {
  std::string out;
  if (reader_.Pause()) Execute(reader_.Completed(), out);
  return out;
}

void Unit::Hangup() { refused_ = answered_ = false; }

void Unit::Answer(std::string& out) {
  // A refused command shows only as a missing "A".
  if (options_.faults.silent || refused_) return;
  if (options_.faults.unansweredRepeats && answered_) return;
  answered_ = true;
  out += answer_;
}

void Unit::Reply(std::string& out, std::size_t from) const {
  if (options_.faults.silent) {
    out.resize(from);
  } else if (options_.faults.replyLength && out.size() - from > *options_.faults.replyLength) {
    out.resize(from + *options_.faults.replyLength);
  }
}

void Unit::Stamp(JsonLine& line) {
  // Without a log nobody reads the line: it is not built, nor the clock asked.
  line.Restart(static_cast<bool>(logSink_));
  if (logSink_) line.AddSeconds("t", options_.clock() - startMs_);
}

void Unit::Sending(Record& record, std::string_view source, std::string_view code,
                   const std::string* signal) {
  // The events are only for the log.
  if (!logSink_) return;
  JsonLine line;
  Stamp(line);
  line.AddWord("event", "sending").AddWord("source", source).AddWord("code", code);
  if (signal) line.Add("signal", *signal);
  record.events.push_back(std::move(line));
}

void Unit::Execute(const Command& command, std::string& out) {
  const std::string_view text = command.text;
  Stamp(commandLine_);
  Record record{commandLine_, {}};
  record.command.Add("cmd", text);

  // Told apart by the first character, then by the whole form.
  bool known = false;
  if (command.overflow) {
    record.Refuse("unknown", "too long");
    known = true;
  } else {
    switch (text[0]) {
      case 'I':
        if ((known = text == "I")) Information(record, out);
        break;
      case 'L':
        if ((known = text == "L99")) Learn(record);
        break;
      case 'D':
        if ((known = text == "D199")) ReadLearned(record, out);
        break;
      case 'P':
        Setting(text, record);
        known = true;
        break;
      case 'E':
        if ((known = text.size() >= 2 && std::string_view("02345").find(text[1]) != std::string_view::npos))
          Setting(text, record);
        break;
      case '*':
        if ((known = text.size() >= 3 && text[1] == '*' && text.back() == '*' &&
                     (text.size() == 9 || text.size() == 11)))
          SetDateOrClock(text.substr(2, text.size() - 3), record);
        break;
      case 'U':
        Upload(command, record);
        known = true;
        break;
      case '#':
        if ((known = text.substr(0, kTimerClear.size()) == kTimerClear)) Timer(text, record);
        break;
      default:
        if ((known = text.size() == 3 && IsDigit(text[0]) && IsDigit(text[1]) &&
                     (text[2] == '*' || text[2] == '#')))
          SendCode(text, record);
    }
  }
  if (!known) {
    record.Refuse("unknown",
                  command.end == CommandEnd::Form ? "unknown command" : "incomplete command");
  }

  refused_ = record.refused;
  answered_ = false;
  if (logSink_) {
    logSink_(commandLine_.Finish());
    for (JsonLine& event : record.events) logSink_(event.Finish());
  }
}

void Unit::Information(Record& record, std::string& out) {
  record.command.AddWord("kind", "information");
  if (options_.faults.silent) return;
  const std::size_t from = out.size();
  if (options_.infoReply) {
    out += *options_.infoReply;
  } else {
    AppendInformationReply(out, state_, Now());
  }
  Reply(out, from);
}

void Unit::Learn(Record& record) {
  record.command.AddWord("kind", "learn");
  // Stands for the user pointing a remote control at the unit.
  const std::vector<NamedSignal>& builtin = BuiltinSignals();
  state_.learned = options_.learnable.empty()
                       ? builtin[nextLearn_ % builtin.size()].text
                       : options_.learnable[nextLearn_ % options_.learnable.size()];
  ++nextLearn_;
  Changed();
  record.command.Add("signal", state_.learned);
}

void Unit::ReadLearned(Record& record, std::string& out) {
  record.command.AddWord("kind", "read_learned");
  if (state_.learned.empty()) {
    // No answer at all: the PC times out.
    record.Error("nothing learned");
    return;
  }
  const std::size_t from = out.size();
  out += kSignalHeader;
  out += state_.learned;
  out += "\r\n";
  Reply(out, from);
}

void Unit::SendCode(std::string_view text, Record& record) {
  const std::string_view code = text.substr(0, 2);
  if (text[2] == '*') {
    record.command.AddWord("kind", "rom_code");
    Sending(record, "ROM", code, nullptr);
    return;
  }
  record.command.AddWord("kind", "ram_code");
  const std::string& signal = state_.memories[static_cast<std::size_t>(TwoDigits(code))];
  if (signal.empty()) {
    record.Error("memory empty");
    return;
  }
  Sending(record, "RAM", code, &signal);
}

void Unit::Setting(std::string_view text, Record& record) {
  std::string_view value = text.substr(text[0] == 'P' ? 1 : 2);
  auto number = [&](std::string_view kind, std::size_t digits, int min, int max, int& result) {
    record.command.AddWord("kind", kind);
    if (value.size() != digits || !AllDigits(value)) {
      record.Error(value.size() < digits ? "incomplete command" : "not digits");
      return false;
    }
    int n = 0;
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
  record.command.AddWord("kind", date ? "date" : "clock");
  if (!AllDigits(digits)) {
    record.Error("not digits");
    return;
  }
  CivilTime now = Now();
  if (date) {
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
  state_.clockOffsetSeconds = ToSeconds(now) - HostSeconds();
  Changed();
}

void Unit::Upload(const Command& command, Record& record) {
  std::string_view text = command.text;
  // Closed by "#": "U99", signal, "99#" stores in memory 99 and sends it.
  // Otherwise "U", two digits, signal, ended by the next "Q" or a pause.
  bool send = command.end == CommandEnd::Form;
  record.command.AddWord("kind", send ? "upload_send" : "upload");
  if (text.size() < 3 || !IsDigit(text[1]) || !IsDigit(text[2])) {
    record.Error("no memory number");
    return;
  }
  const std::string_view memory = text.substr(1, 2);
  record.command.AddWord("memory", memory);
  std::string_view signal = text.substr(3);
  if (send) {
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
  slot.assign(signal);
  Changed();
  if (send) Sending(record, "RAM", memory, &slot);
}

void Unit::Timer(std::string_view text, Record& record) {
  std::string_view items = text.substr(kTimerClear.size());
  state_.timer.clear();
  if (items.empty()) {
    record.command.AddWord("kind", "timer_clear");
  } else {
    TimerItems parsed = ParseTimerItems(items, UnitState::kMaxTimerEntries);
    state_.timer = std::move(parsed.entries);
    record.command.AddWord("kind", "timer").Add("entries", static_cast<std::int64_t>(state_.timer.size()));
    if (parsed.ignored > 0) record.command.Add("ignored", static_cast<std::int64_t>(parsed.ignored));
  }
  Changed();
}

}  // namespace zecon::sim
