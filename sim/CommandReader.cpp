// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandReader.h"

namespace zecon::sim {
namespace {

// Date "**YYYYMMDD*" and clock "**HHMMSS*" are shorter; anything longer that
// began with "*" is no command the unit knows.
constexpr std::size_t kMaxStarCommand = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void CommandReader::Start(char c) {
  upload_ = false;
  overflow_ = false;
  length_ = 0;
  switch (c) {
    case 'I': form_ = Form::Fixed; length_ = 1; break;   // information
    case 'L': form_ = Form::Fixed; length_ = 3; break;   // L99
    case 'D': form_ = Form::Fixed; length_ = 4; break;   // D199
    case 'P': form_ = Form::Fixed; length_ = 5; break;   // P and four digits
    case 'E': form_ = Form::Undecided; break;            // E0nn E2n E3n E4nn E5nn
    case '*': form_ = Form::StarClosed; break;
    case 'U': form_ = Form::UntilEnd; upload_ = true; break;
    case '#': form_ = Form::UntilEnd; break;             // timer text
    default:
      if (IsDigit(c)) {
        form_ = Form::Fixed;  // NN* or NN#
        length_ = 3;
      } else {
        form_ = Form::UntilEnd;
      }
  }
}

std::optional<Command> CommandReader::Take(CommandEnd end) {
  if (text_.empty()) return std::nullopt;
  Command command{std::move(text_), end, overflow_};
  text_.clear();
  overflow_ = false;
  return command;
}

CommandReader::Step CommandReader::Feed(char c) {
  Step step;
  if (c == 'Q') {
    // "Q" is never part of a command: it ends whatever is pending.
    step.command = Take(CommandEnd::Handshake);
    step.handshake = true;
    return step;
  }
  if (text_.empty()) Start(c);
  if (text_.size() < kMaxCommand) {
    text_ += c;
  } else {
    overflow_ = true;
  }

  switch (form_) {
    case Form::Undecided:
      if (text_.size() == 2) {
        if (c == '0' || c == '4' || c == '5') {
          form_ = Form::Fixed;
          length_ = 4;
        } else if (c == '2' || c == '3') {
          form_ = Form::Fixed;
          length_ = 3;
        } else {
          form_ = Form::UntilEnd;
        }
      }
      break;
    case Form::Fixed:
      if (text_.size() == length_) step.command = Take(CommandEnd::Form);
      break;
    case Form::StarClosed:
      if (text_.size() == 2 && c != '*') {
        form_ = Form::UntilEnd;
      } else if (text_.size() >= 3 && c == '*') {
        step.command = Take(CommandEnd::Form);
      } else if (text_.size() > kMaxStarCommand) {
        form_ = Form::UntilEnd;
      }
      break;
    case Form::UntilEnd:
      // "U99", signal text, "99#": the only upload that closes itself. A signal
      // text holds no "#", so the first one ends the upload.
      if (upload_ && c == '#') step.command = Take(CommandEnd::Form);
      break;
  }
  return step;
}

std::optional<Command> CommandReader::Pause() { return Take(CommandEnd::Pause); }

}  // namespace zecon::sim
