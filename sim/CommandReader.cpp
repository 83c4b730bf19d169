#include "CommandReader.h"

#include <algorithm>
#include <cstring>

namespace zecon::sim {
namespace {

// Date "**YYYYMMDD*" and clock "**HHMMSS*" are shorter; anything longer that
// began with "*" is no command the unit knows.
constexpr std::size_t kMaxStarCommand = 16;

// The length of the command of fixed length that each first character begins
// ("E" by its second: kELength); 0 for the other forms. Read from tables: under
// the fuzzer every compare is a call, and every command starts here.
struct LengthTable {
  unsigned char length[256] = {};
};

constexpr LengthTable kFirstLength = [] {
  LengthTable t;
  t.length[static_cast<unsigned char>('I')] = 1;  // information
  t.length[static_cast<unsigned char>('L')] = 3;  // L99
  t.length[static_cast<unsigned char>('D')] = 4;  // D199
  t.length[static_cast<unsigned char>('P')] = 5;  // P and four digits
  for (char c = '0'; c <= '9'; ++c) t.length[static_cast<unsigned char>(c)] = 3;  // NN* or NN#
  return t;
}();

constexpr LengthTable kELength = [] {  // E0nn E2n E3n E4nn E5nn
  LengthTable t;
  for (char c : {'0', '4', '5'}) t.length[static_cast<unsigned char>(c)] = 4;
  for (char c : {'2', '3'}) t.length[static_cast<unsigned char>(c)] = 3;
  return t;
}();

// 0 also when the second character of "E" has not come yet.
std::size_t FixedLength(std::string_view start) {
  if (start[0] != 'E') return kFirstLength.length[static_cast<unsigned char>(start[0])];
  return start.size() < 2 ? 0 : kELength.length[static_cast<unsigned char>(start[1])];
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
  // Swapped, not moved: the two texts trade their storage, which both keep,
  // so that a stream of commands allocates nothing and copies no command.
  completed_.text.swap(text_);
  completed_.end = end;
  completed_.overflow = overflow_;
  text_.clear();
  overflow_ = false;
  return true;
}

unsigned CommandReader::Feed(char c) {
  if (c == 'Q') {
    // "Q" is never part of a command: it ends whatever is pending.
    return Take(CommandEnd::Handshake) ? kCommand | kHandshake : kHandshake;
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
      if (text_.size() == length_ && Take(CommandEnd::Form)) return kCommand;
      break;
    case Form::StarClosed:
      if (text_.size() == 2 && c != '*') {
        form_ = Form::UntilEnd;
      } else if (text_.size() >= 3 && c == '*') {
        return Take(CommandEnd::Form) ? kCommand : 0;
      } else if (text_.size() > kMaxStarCommand) {
        form_ = Form::UntilEnd;
      }
      break;
    case Form::UntilEnd:
      // "U99", signal text, "99#": the only upload that closes itself. A signal
      // text holds no "#", so the first one ends the upload.
      if (upload_ && c == '#' && Take(CommandEnd::Form)) return kCommand;
      break;
  }
  return 0;
}

std::size_t CommandReader::Read(std::string_view bytes, unsigned& events) {
  events = 0;
  if (text_.empty()) {
    if (const std::size_t whole = FeedWhole(bytes)) {
      events = kCommand;
      return whole;
    }
  } else if (form_ == Form::UntilEnd) {
    const std::size_t run = FeedRun(bytes);
    if (run == bytes.size()) return run;
    events = Feed(bytes[run]);
    return run + 1;
  }
  events = Feed(bytes[0]);
  return 1;
}

std::size_t CommandReader::FeedWhole(std::string_view bytes) {
  const std::size_t length = FixedLength(bytes);
  // No fixed form (0 wraps round) or not all of it here; a "Q" cuts it short.
  if (length - 1 >= bytes.size() || std::memchr(bytes.data(), 'Q', length) != nullptr) return 0;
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
