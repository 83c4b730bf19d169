// SPDX-License-Identifier: GPL-3.0-or-later
// Shift-JIS (code page 932) texts: the program keeps every text as CP932 bytes;
// the quoted Japanese texts are written in UTF-8 source and converted once here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zecon {

// UTF-8 -> CP932. Characters that CP932 cannot hold become "?".
std::string Sjis(std::string_view utf8);

// UTF-8 -> CP932 where nothing may be lost: nullopt when a character has no
// CP932 form or the text is not UTF-8. For what the user gives as a name
// (a maker, a comment): stored as "?", it would be another name.
std::optional<std::string> SjisExact(std::string_view utf8);

// CP932 -> UTF-8 for display. Bytes that are not valid CP932 become U+FFFD;
// the caller keeps the original bytes.
std::string SjisToUtf8(std::string_view cp932);

// Whether the bytes are well-formed UTF-8, and whether they are well-formed
// CP932 (every byte an ASCII or half-width katakana byte, or a lead byte with
// its trail byte that CP932 maps). ASCII is both.
bool IsUtf8(std::string_view bytes);
bool IsCp932(std::string_view bytes);

// True when the byte opens a double-byte CP932 character.
constexpr bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace zecon
