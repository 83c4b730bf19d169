// SPDX-License-Identifier: GPL-3.0-or-later
// A registry file's entry lines without a form, as a front end that only reads
// them needs them: all of them, or only those of one button.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/registry/SignalTable.h"

namespace zecon {

struct TLoadedRegistry {
  std::vector<std::string> Lines;  // in the order of the window's sorted list
  SignalTable Signals;
  bool Incomplete = false;         // a DATA line was dropped: the table was full
};

// The entry lines of a file's bytes as the window's load makes them, in the
// list's order (sorted only when the file is not in order already).
//
// With `onlyKey` (a button key), only the lines that begin with it: the same
// lines, in the same order, with the same slot numbers and signal texts as the
// whole load holds for them, and Incomplete as the whole load sets it. The
// table then holds no other signal: a send or a transfer of one button reads
// the whole file once, but copies and sorts only that button's lines.
TLoadedRegistry LoadRegistryEntries(std::string_view bytes, std::string_view onlyKey = {});

}  // namespace zecon
