#include "CommandReader.h"

#include <algorithm>

namespace zecon::sim {
namespace {

// Date "**YYYYMMDD*" and clock "**HHMMSS*" are shorter; anything longer that
// began with "*" is no command the unit knows.
constexpr std::size_t kMaxStarCommand = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the command of fixed length that `start` begins, known by its
// first character ("E" by its second); 0 for the other forms or when the
// second character has not come yet.
std::size_t FixedLength(std::string_view start) {
  switch (start[0]) {
    case 'I': return 1;  // information
    case 'L': return 3;  // L99
    case 'D': return 4;  // D199
    case 'P': return 5;  // P and four digits
    case 'E':            // E0nn E2n E3n E4nn E5nn
      if (start.size() < 2) return 0;
      switch (start[1]) {
        case '0': case '4': case '5': return 4;
        case '2': case '3': return 3;
        default: return 0;
      }
    default: return IsDigit(start[0]) ? 3 : 0;  // NN* or NN#
  }
}

}  // namespace

void CommandReader::Start(char c) {
  upload_ = false;
  overflow_ = false;
  length_ = FixedLength(std::string_view(&c, 1));
  if (length_ > 0) {
    form_ = Form::Fixed;
    return;
  }
  switch (c) {
    case 'E': form_ = Form::Undecided; break;
    case '*': form_ = Form::StarClosed; break;
    case 'U': form_ = Form::UntilEnd; upload_ = true; break;
    case '#': form_ = Form::UntilEnd; break;  // timer text
    default: form_ = Form::UntilEnd;
  }
}

bool CommandReader::Take(CommandEnd end) {
  if (text_.empty()) return false;
  // Copied, not moved: both texts keep their storage, so that a stream of
  // commands allocates nothing.
  completed_.text.assign(text_);
  completed_.end = end;
  completed_.overflow = overflow_;
  text_.clear();
  overflow_ = false;
  return true;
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
        length_ = FixedLength(text_);
        form_ = length_ > 0 ? Form::Fixed : Form::UntilEnd;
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

std::size_t CommandReader::FeedWhole(std::string_view bytes) {
  if (!text_.empty() || bytes.empty()) return 0;
  const std::size_t length = FixedLength(bytes);
  if (length == 0 || length > bytes.size() ||
      bytes.substr(0, length).find('Q') != std::string_view::npos)
    return 0;
  // Where Feed would have left the reader after these bytes one by one.
  upload_ = false;
  overflow_ = false;
  form_ = Form::Fixed;
  length_ = length;
  completed_.text.assign(bytes.data(), length);
  completed_.end = CommandEnd::Form;
  completed_.overflow = false;
  return length;
}

std::size_t CommandReader::FeedRun(std::string_view bytes) {
  // Only a command of no fixed end waits this long; a "Q", and for an upload a
  // "#", ends it and goes through Feed.
  if (!TakesRuns()) return 0;
  std::size_t run = bytes.find('Q');
  if (run == std::string_view::npos) run = bytes.size();
  if (upload_) run = std::min(run, bytes.substr(0, run).find('#'));
  const std::size_t room = kMaxCommand - std::min(kMaxCommand, text_.size());
  text_.append(bytes.data(), std::min(run, room));
  if (run > room) overflow_ = true;
  return run;
}

bool CommandReader::Pause() { return Take(CommandEnd::Pause); }

}  // namespace zecon::sim
