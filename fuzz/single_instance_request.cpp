// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the request line a later start sends: the reading never fails,
// a token it passes on keeps the token's rule, and it reads back from the line
// sent for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "form/shell/ActivationRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // What the server hands over: everything up to and including the first LF.
  const std::size_t end = bytes.find('\n');
  const std::string_view line = end == std::string_view::npos ? bytes : bytes.substr(0, end + 1);
  if (const auto token = zecon::ParseActivationRequest(line)) {
    if (!token->empty() && !zecon::IsActivationToken(*token)) std::abort();
    if (zecon::ActivationRequestLine(*token) != line) std::abort();
  }
  return 0;
}
