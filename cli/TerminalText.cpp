// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

#include <cstdio>

namespace zecon::cli {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when none begins there.
// Decoded by hand: which bytes reach the terminal is the whole point.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned long lowest = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  unsigned long code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are no UTF-8.
  if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string ForTerminal(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char escape[8];
  for (std::size_t at = 0; at < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = SequenceLength(utf8, at);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
      ++at;
      continue;
    }
    // U+0080 to U+009F: C2 80 to C2 9F.
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(utf8[at + 1]));
      out += escape;
    } else {
      out.append(utf8, at, length);
    }
    at += length;
  }
  return out;
}

}  // namespace zecon::cli
