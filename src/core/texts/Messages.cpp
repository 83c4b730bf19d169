// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts/Messages.h"

#include <array>

#include "core/text/Cp932.h"

namespace zecon {

const std::string& Cp932(TMessage message) {
  constexpr int kCount = static_cast<int>(TMessage::Unexpected) + 1;
  static const std::array<std::string, kCount> texts = [] {
    std::array<std::string, kCount> all;
    for (int i = 0; i < kCount; ++i) all[i] = Sjis(Japanese(static_cast<TMessage>(i)));
    return all;
  }();
  return texts[static_cast<int>(message)];
}

}  // namespace zecon
