// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts/Messages.h"

#include <array>

#include "core/text/Cp932.h"

namespace zecon {

// Converts all messages to CP932 on the first call and answers later calls from that table;
// patterns are filled separately, in one pass from left to right.
const std::string& Cp932(TMessage message) {
  constexpr int kCount = static_cast<int>(TMessage::Unexpected) + 1;
  static const std::array<std::string, kCount> texts = [] {
    std::array<std::string, kCount> all;
    for (int i = 0; i < kCount; ++i) all[i] = Sjis(Japanese(static_cast<TMessage>(i)));
    return all;
  }();
  return texts[static_cast<int>(message)];
}

std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A "{}" inside an argument is kept as it stands, since only the pattern is scanned.
    if (pattern.compare(i, 2, "{}") == 0 && arg != args.end()) {
      out.append(*arg++);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The msgid is already the Japanese wording, so only the filling remains.
std::string SayJapanese(std::string_view japanese, std::initializer_list<std::string_view> args) {
  return Filled(japanese, args);
}

}  // namespace zecon
