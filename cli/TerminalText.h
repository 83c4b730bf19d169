// SPDX-License-Identifier: GPL-3.0-or-later
// Text that came from the unit or from a file, made safe to print on a
// terminal: it is shown, never obeyed.
#pragma once

#include <string>
#include <string_view>

namespace zecon::cli {

// The UTF-8 text with every control character written out: C0 controls and
// DEL as \x1b, C1 controls as \u009b, and bytes that are no UTF-8 as \xff.
// Everything else, backslashes included, stays as it is.
std::string ForTerminal(std::string_view utf8);

}  // namespace zecon::cli
