// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files as bytes, for tests that look at what was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zecon::test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace zecon::test
