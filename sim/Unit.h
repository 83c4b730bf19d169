// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated ZEKU-17: takes the bytes the PC sends, keeps the unit's state
// and returns the bytes the unit answers. It knows nothing of terminals, line
// speed or files; zeku17-sim wraps it for that, and tests drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CivilTime.h"
#include "CommandReader.h"
#include "JsonLine.h"
#include "UnitState.h"

namespace zecon::sim {

// Switches that make the unit misbehave, for the PC's failure paths.
struct Faults {
  bool silent = false;                     // answers nothing at all (still takes commands)
  std::size_t noise = 0;                   // this many noise bytes ("?") before each "A"
  std::optional<std::size_t> replyLength;  // replies to "I" and "D199" cut to this many bytes
  // A handshake is answered once: the "Q"s the PC repeats while it waits for
  // the "A" get none. With a slow line the reply then comes late and alone,
  // rather than padded by the late answers to those repeats.
  bool unansweredRepeats = false;
};

struct UnitOptions {
  // Milliseconds of local time since 1970-01-01 00:00. The unit's clock runs
  // with it and the log's "t" is counted on it. Empty: the host's clock.
  std::function<std::int64_t()> clock;
  // Signal texts that "L99" learns, one per learning, in turn. Empty: the
  // built-in signals.
  std::vector<std::string> learnable;
  // When set, "I" is answered with exactly these bytes.
  std::optional<std::string> infoReply;
  Faults faults;
};

// Each log line is one JSON object:
//   {"t":1.250,"cmd":"10*","kind":"rom_code"}               a command taken
//   {"t":1.250,"cmd":"**19961312*","kind":"date","error":"invalid date"}   refused
//   {"t":1.250,"event":"sending","source":"ROM","code":"10"}              a signal sent
//   {"t":2.000,"event":"sending","source":"RAM","code":"05","signal":"..."}
// "t" is seconds since the unit was made, on its clock. Kinds: information,
// learn (with "signal", the text learned), read_learned, password, answer_time,
// send_wait, ratio, adjust, date, clock, rom_code, ram_code, upload and
// upload_send (with "memory"), timer (with "entries" and, for malformed
// pieces, "ignored"), timer_clear, unknown. A refused command changes nothing
// and carries "error"; the unit then leaves the handshakes unanswered until
// the next command, until the PC lets go of the line (Hangup) or until the
// line has been quiet for a second; the same three end the silence of the
// fault unansweredRepeats. The handshake "Q" is not logged.
class Unit {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  explicit Unit(UnitOptions options = {});

  // Bytes from the PC; returns what the unit answers to them.
  std::string Receive(std::string_view bytes);
  // The line has been quiet for a while: ends a command that has no closing form.
  std::string Pause();
  // A command waits for its end (so a pause would matter).
  bool Pending() const { return reader_.Pending(); }
  // The PC closed the port: the next exchange starts afresh.
  void Hangup();

  const UnitState& State() const { return state_; }
  void SetState(UnitState state);
  // Raised by every change of the state, so that a caller knows when to save.
  std::uint64_t Revision() const { return revision_; }

  CivilTime Now() const;
  void SetLogSink(LogSink sink) { logSink_ = std::move(sink); }

 private:
  // The log lines of one command: its own line, then the signals it sent.
  struct Record {
    JsonLine command;
    std::vector<JsonLine> events;
    bool refused = false;
    void Error(std::string_view why) {
      command.Add("error", why);
      refused = true;
    }
    void Refuse(std::string_view kind, std::string_view why) {
      command.Add("kind", kind);
      Error(why);
    }
  };
  // How long the line must be quiet before a refusal is forgotten.
  static constexpr std::int64_t kRefusalHoldsMs = 1000;

  std::string Execute(const Command& command);
  std::string Answer();
  // The reply cut as the faults say.
  std::string Reply(std::string bytes) const;

  // Command handlers: each fills the record and returns the unit's reply.
  std::string Information(Record& record);
  void Learn(Record& record);
  std::string ReadLearned(Record& record);
  void SendCode(std::string_view text, Record& record);
  void Setting(std::string_view text, Record& record);
  void SetDateOrClock(std::string_view digits, Record& record);
  void Upload(const Command& command, Record& record);
  void Timer(std::string_view text, Record& record);

  void Sending(Record& record, std::string_view source, std::string_view code,
               const std::string* signal) const;
  // A log line that starts with its time.
  JsonLine Line() const;
  void Changed() { ++revision_; }
  std::int64_t HostSeconds() const;

  UnitOptions options_;
  std::int64_t startMs_ = 0;
  CommandReader reader_;
  UnitState state_;
  std::uint64_t revision_ = 0;
  std::size_t nextLearn_ = 0;
  LogSink logSink_;
  bool refused_ = false;   // the last command was refused
  bool answered_ = false;  // a "Q" was answered since the last command
  std::int64_t lastInputMs_ = 0;
};

}  // namespace zecon::sim
