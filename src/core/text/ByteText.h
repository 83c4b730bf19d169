// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-string helpers shared by the handlers: the 255-byte cut, ASCII case
// folding and word splitting. Texts are CP932 bytes; nothing here converts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// Every text a handler builds holds at most this many bytes.
inline constexpr std::size_t kTextLimit = 255;

// The text cut to at most `limit` bytes.
std::string Cut(std::string_view text, std::size_t limit = kTextLimit);

// Equal when only the case of ASCII letters differs; all other bytes must match.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Splits at every space: each space ends a word, so two spaces in a row give
// an empty word.
std::vector<std::string_view> SplitAtSpaces(std::string_view text);

// The decimal text of a number.
std::string DecimalText(long long value);

// True when `text` begins with `prefix`, byte for byte.
constexpr bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace zecon
