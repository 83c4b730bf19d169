// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a private profile file, free of files: splitting it into lines,
// finding a value, and the one-key edit that every write makes. ProfileFile
// reads and writes the bytes; this is the part that has to be right for any
// bytes at all, so it is what the fuzz target drives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// One line of the file. Views point into the text given to SplitProfile.
struct ProfileLine {
  enum Kind { kOther, kSection, kKey };
  Kind kind = kOther;
  std::string_view name;   // section name or key, spaces and tabs trimmed
  std::string_view value;  // a key's value, spaces and tabs trimmed
  std::string_view text;   // the whole line with its line ending, as in the file
};

// Lines end with LF, CR LF or the end of the text. A line whose first
// non-blank byte is "[" opens a section (its name ends at the first "]" that
// is not the second byte of a double-byte character, or at the end of the
// line); ";" starts a comment; a line with "=" after a non-empty key is a key
// line. Anything else is kept but means nothing. Key lines before the first
// section belong to no section.
std::vector<ProfileLine> SplitProfile(std::string_view text);

// The value of the first line with that key in the first section of that
// name (both compared without regard to ASCII case; later sections of the
// same name are not read, as the platform's reader does not read them), cut
// at a NUL byte as a C string would be, and without the quotes when it is
// enclosed in a matching pair of double or single quotes. nullopt when there
// is no such key.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key);

// True when the triple can be written so that it reads back: section and key
// not empty, without CR, LF or NUL, without blanks at their ends, the section
// without "]", the key without "=" and not starting with "[" or ";"; the
// value without CR, LF or NUL. A section must not end in the first byte of a
// double-byte character. A value's blanks and quotes are no obstacle: the
// edit encloses a value in quotes where reading would otherwise lose them.
bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value);

// The text with one key set: the first matching key line of the first
// matching section is replaced (its key keeps the spelling it had), else the
// key is added after the last line of that section, else the section is added
// at the end. A value with blanks at its ends or enclosed in matching quotes
// is written within double quotes, so that it reads back as it was. Every other
// line stays byte for byte. New lines end as the file's first line does (CR LF
// when the file has none). nullopt when IsWritableProfileEntry refuses.
std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

}  // namespace zecon
