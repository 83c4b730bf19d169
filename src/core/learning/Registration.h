// SPDX-License-Identifier: GPL-3.0-or-later
// What the setting group needs to know about the texts it turns into entry
// lines: which code may stand as an entry's payload and which code key a
// typed code names. Plain functions, usable without a form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zecon {

class SignalTable;

// True when the code can be the last word of an entry line: a line must split
// into exactly six words and the registry file separates words at every byte
// up to the space, so a code with such a byte would be lost at the next load.
bool CodeFitsEntryLine(std::string_view code);

// The line of a new entry: the button key (maker, category and number, each
// followed by a space), the kind, the comment and the payload, joined by single
// spaces. nullopt when it would pass the 255 bytes a line holds: a cut would
// change the entry's code or make it name another slot.
std::optional<std::string> NewEntryLine(std::string_view buttonKey, std::string_view kind,
                                        std::string_view comment, std::string_view payload);

// The two free texts of an entry, the words a user chooses.
enum class TEntryField { Maker, Comment };

// Why the maker or comment (CP932) cannot stand in an entry, as a one-line
// message (CP932); empty when it can. A control byte (0x00 to 0x1F, 0x7F) is
// refused: the registry file separates words at every byte up to the space,
// ends a line at CR and LF and the whole file at Ctrl-Z, so such an entry
// would not read back, and the entries after a Ctrl-Z would be lost with it.
// Every registration, in the window and on the command line, asks this at the
// moment it builds the line, whatever way the text came in.
std::string EntryTextRefusal(std::string_view text, TEntryField field);

// The maker or comment given as UTF-8 (the command line's arguments), as
// CP932; Refusal says why not when CP932 cannot hold it exactly (stored as
// "?", it would name another maker) or when EntryTextRefusal refuses it.
struct TEntryText {
  std::string Text;
  std::string Refusal;
};
TEntryText EntryTextFromUtf8(std::string_view utf8, TEntryField field);

// The entry line that registers to a button of a panel, as a press in
// register-on-press mode makes it: spaces in the maker and the comment become
// "_", an empty comment is "None", a USER button needs a comment (its
// caption), the button is one the panel has (or the save-only number), the
// maker and the comment keep to the registry's limits, and EntryTextRefusal
// is asked of both. Refusal is the status-line message (CP932) when there is
// no line; Maker and Comment are then set all the same, except for a USER
// button without a comment.
struct TRegistration {
  std::optional<std::string> Line;
  std::string Maker, Comment;  // as the line holds them
  std::string Refusal;
  bool TableFull = false;      // RegisterSignal: no slot was free (Refusal is TableFullMessage())
};
TRegistration RegistrationLine(std::string_view maker, std::string_view category, int number,
                               std::string_view comment, std::string_view kind, std::string_view payload);

// A DATA entry for a signal: the line is first made with the longest slot
// number, so that a line that cannot be made takes no slot; then the signal
// is stored in the lowest free slot and the line made with that slot's
// number. The window's press, its save-only registration and the command
// line's learn --register all register a signal through this.
TRegistration RegisterSignal(SignalTable& signals, std::string_view maker, std::string_view category,
                             int number, std::string_view comment, std::string_view signal);
// What RegisterSignal would refuse, asked without storing anything: a front
// end that must learn the signal first refuses before the unit is asked. The
// line, when there is one, names the longest slot number.
TRegistration CheckSignalRegistration(const SignalTable& signals, std::string_view maker,
                                      std::string_view category, int number, std::string_view comment);

}  // namespace zecon
