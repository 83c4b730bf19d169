// SPDX-License-Identifier: GPL-3.0-or-later
// A whole registry file's bytes read at once through the program's line
// reader, for tests that look at all the lines of one file.
#pragma once

#include <string_view>
#include <vector>

#include "core/registry/RegistryFile.h"

namespace zecon::test {

// All six-word lines of the bytes, in order.
inline std::vector<RegistryWords> RegistryLinesOf(std::string_view bytes) {
  std::vector<RegistryWords> lines;
  RegistryLineReader reader([&lines](const RegistryWords& words) { lines.push_back(words); });
  reader.Feed(bytes);
  reader.Finish();
  return lines;
}

}  // namespace zecon::test
