// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/ByteText.h"

namespace zecon {

// Stateless helpers that cut, compare, split and format text byte by byte, knowing no encoding, so
// a cut can fall inside a double-byte character.
std::string Cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Only a to z are folded, whatever the locale; bytes from 0x80 up must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string_view> SplitAtSpaces(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (;;) {
    std::size_t space = text.find(' ', start);
    if (space == std::string_view::npos) {
      // The rest is a word even when empty: "a " gives "a" and "", and empty text gives one empty
      // word. The views borrow the caller's bytes.
      words.push_back(text.substr(start));
      return words;
    }
    words.push_back(text.substr(start, space - start));
    start = space + 1;
  }
}

std::string DecimalText(long long value) { return std::to_string(value); }

}  // namespace zecon
