// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/NumFilter.h"

namespace zecon {

// Scans the bytes once and returns the fallback at the first one that breaks a rule; no digit is
// required, so a lone "-" comes back as it is.
std::string NumFilter(int integerOnly, const std::string& text, const std::string& fallback) {
  bool pointSeen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' || c == '-') {
      if (i > 0 && integerOnly == 1) return fallback;
    } else if (c == '.') {
      if (integerOnly == 1 || pointSeen) return fallback;
      pointSeen = true;
    } else if (c < '0' || c > '9') {
      return fallback;
    }
  }
  return text;
}

}  // namespace zecon
