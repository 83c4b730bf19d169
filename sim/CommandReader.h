// Splits the bytes the PC sends into commands. Commands carry no terminator, so
// the reader knows each one by its form: a fixed length, a closing mark, or,
// for the forms that have neither, the next handshake "Q" or a quiet line.
// It does not judge what a command means; the unit does that.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zecon::sim {

enum class CommandEnd {
  Form,       // its length or closing mark
  Handshake,  // a "Q" came
  Pause,      // the line went quiet
};

struct Command {
  std::string text;
  CommandEnd end = CommandEnd::Form;
  // More bytes came than the reader keeps; `text` holds only the first ones.
  bool overflow = false;
};

class CommandReader {
 public:
  // Longer than any text the PC sends (its largest buffer holds 3,000).
  static constexpr std::size_t kMaxCommand = 8192;

  // What the bytes taken by Read brought, as bits (plain numbers: the unit
  // tests them for every few bytes, and a bool read back is checked too).
  static constexpr unsigned kCommand = 1;    // a command completed: Completed()
  static constexpr unsigned kHandshake = 2;  // a "Q" to answer (after the command)

  // Takes bytes from the front of `bytes`, which is not empty, up to the first
  // that completes a command or is a handshake, and returns how many; `events`
  // says what they brought (0 when they only lengthen the pending command).
  // The same as feeding them one by one, but long uploads and timer texts go
  // in as whole runs, and a whole command of fixed length at once.
  std::size_t Read(std::string_view bytes, unsigned& events);
  // The line has been quiet: a command without a closing form ends here.
  // True when one did: Completed().
  bool Pause();
  bool Pending() const { return !text_.empty(); }
  // The command that the last Read or Pause completed, until the
  // next one. It keeps its storage from command to command.
  const Command& Completed() const { return completed_; }

 private:
  enum class Form {
    Undecided,  // "E" waits for its second character
    Fixed,      // complete at `length_` characters
    StarClosed, // "**" ... "*": date or clock
    UntilEnd,   // an upload (a "#" may close it), the timer text, or bytes of no known form
  };

  void Start(char c);
  bool Take(CommandEnd end);
  // One byte; returns its events.
  unsigned Feed(char c);
  // Takes the leading bytes of `bytes` that only lengthen the pending command
  // of no fixed end, and returns how many: up to a "Q" or, for an upload, a "#".
  std::size_t FeedRun(std::string_view bytes);
  // Takes a whole command of fixed length from the front of `bytes` (Read's:
  // not empty, nothing pending) when no "Q" cuts it short; returns its
  // length, else 0.
  std::size_t FeedWhole(std::string_view bytes);

  std::string text_;
  Command completed_;
  Form form_ = Form::Undecided;
  std::size_t length_ = 0;
  bool upload_ = false;
  bool overflow_ = false;
};

}  // namespace zecon::sim
