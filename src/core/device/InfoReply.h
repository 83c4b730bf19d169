// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the unit's information reply: its setting values and its timer
// entries. Plain functions over the NUL-terminated reply text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// Keywords are looked for only within this many leading characters of a reply.
inline constexpr std::size_t kInfoSearchLimit = 255;

// From `text` (a position in a NUL-terminated string): skips `skip` words, then
// returns the next `take` words with the spaces between them (at most 255 bytes).
// While skipping, CR and LF count as word characters; a taken word ends at a
// space, CR or NUL. A line feed never ends anything.
std::string PickWords(const char* text, int skip, int take);

// The seven setting fields of the device page; a field whose keyword is not
// in the reply's search text stays empty (nullopt) and keeps its text.
struct TDeviceFields {
  std::optional<std::string> Date, Time, TimeAdjust, Password, AnswerTime, SendWait, Ratio;
};
TDeviceFields ParseDeviceFields(const char* reply);

// The timer lines of the reply's timer entries (CP932), in the order shown:
// ascending by their first five characters (the start time), entries with
// equal times in reply order. Empty when the reply holds no "TIMER". An entry
// is the 17 characters from 8 before a colon; its line is the time and code
// from 2 before the colon, a space and the day word of its day field (the
// entry's characters before the space ahead of the hour, five at most), with
// "毎週" before the word where the entry holds "R ".
std::vector<std::string> ParseTimerLines(const char* reply);

// Whether a complete information reply may be used, and what is said about
// it (CP932, through ErrorOut or on standard error; empty when nothing need
// be said). A reply that holds none of the keywords in its search text is
// no information of the unit (noise, another device) and is used for
// nothing. A reply cut at the info buffer's end still gives the device
// fields, which lie in its first 255 characters, but not the timer list:
// entries lost past the cut would be missing from the list, and so from the
// unit once the list is sent back.
struct TInfoReplyCheck {
  bool Usable = false;
  std::string Message;
};
// `cut`: the reply was longer than the info buffer. `forTimerList`: the reply
// is to replace the timer list (the device fields otherwise).
TInfoReplyCheck CheckInfoReply(const char* reply, bool cut, bool forTimerList);

}  // namespace zecon
