// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through the CP932 conversions, both ways: what SjisToUtf8 gives is
// always UTF-8, and what Sjis gives is CP932 that comes back to the same bytes
// through UTF-8 (so a text the program stored reads back as stored).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/Cp932.h"

namespace {

// Well-formed UTF-8: no stray continuation, no overlong form, no surrogate,
// nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned long code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    if ((n == 2 && code < 0x800) || (n == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as CP932 (a registry, a reply).
  const std::string utf8 = zecon::SjisToUtf8(bytes);
  if (!IsUtf8(utf8)) __builtin_trap();
  const std::string stored = zecon::Sjis(utf8);
  if (zecon::Sjis(zecon::SjisToUtf8(stored)) != stored) __builtin_trap();
  // The bytes as UTF-8 (an argument, a typed text).
  const std::string cp932 = zecon::Sjis(bytes);
  if (zecon::Sjis(zecon::SjisToUtf8(cp932)) != cp932) __builtin_trap();
  if (!IsUtf8(zecon::SjisToUtf8(cp932))) __builtin_trap();
  return 0;
}
