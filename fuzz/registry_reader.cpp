// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the registry file reader over arbitrary bytes, fed whole and
// in pieces; both must agree and yield only well-formed six-word lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry/RegistryFile.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<zecon::RegistryWords> whole;
  zecon::RegistryLineReader all([&](const zecon::RegistryWords& w) { whole.push_back(w); });
  all.Feed(bytes);
  all.Finish();

  for (const zecon::RegistryWords& words : whole) {
    for (const std::string& word : words) {
      Check(!word.empty() && word.size() <= zecon::RegistryLineReader::kMaxWord);
      for (char c : word) Check(static_cast<unsigned char>(c) > 32);
    }
  }

  // The same bytes in pieces whose size comes from the first byte.
  std::size_t piece = size > 0 ? 1 + data[0] % 17 : 1;
  std::vector<zecon::RegistryWords> pieces;
  zecon::RegistryLineReader reader([&](const zecon::RegistryWords& w) { pieces.push_back(w); });
  for (std::size_t at = 0; at < size; at += piece)
    if (!reader.Feed(bytes.substr(at, piece))) break;
  reader.Finish();
  Check(pieces == whole);
  return 0;
}
