// SPDX-License-Identifier: GPL-3.0-or-later
// Splits the bytes the PC sends into commands. Commands carry no terminator, so
// the reader knows each one by its form: a fixed length, a closing mark, or,
// for the forms that have neither, the next handshake "Q" or a quiet line.
// It does not judge what a command means; the unit does that.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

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

  struct Step {
    std::optional<Command> command;  // completed by this byte
    bool handshake = false;          // this byte is a "Q" to answer (after the command)
  };

  Step Feed(char c);
  // The line has been quiet: a command without a closing form ends here.
  std::optional<Command> Pause();
  bool Pending() const { return !text_.empty(); }

 private:
  enum class Form {
    Undecided,  // "E" waits for its second character
    Fixed,      // complete at `length_` characters
    StarClosed, // "**" ... "*": date or clock
    UntilEnd,   // an upload (a "#" may close it), the timer text, or bytes of no known form
  };

  void Start(char c);
  std::optional<Command> Take(CommandEnd end);

  std::string text_;
  Form form_ = Form::Undecided;
  std::size_t length_ = 0;
  bool upload_ = false;
  bool overflow_ = false;
};

}  // namespace zecon::sim
