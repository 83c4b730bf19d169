// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric text filter for number fields: the text itself when its
// characters form a number by the filter's rules, else the fallback. It neither
// converts nor checks ranges; callers do.
#pragma once

#include <string>

namespace zecon {

// integerOnly 1: digits and a leading sign. Any other value also allows one
// decimal point, and a sign at any position. The empty text passes unchanged.
std::string NumFilter(int integerOnly, const std::string& text, const std::string& fallback);

}  // namespace zecon
