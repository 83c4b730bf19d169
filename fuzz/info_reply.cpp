// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the unit's information reply: both readings of it must stay
// within the reply and never fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/device/InfoReply.h"
#include "core/text/FixedText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The engine hands the parser a NUL-terminated info buffer of at most 3,000 bytes.
  zecon::FixedText<3000> buffer;
  buffer.Set(std::string_view(reinterpret_cast<const char*>(data), size));
  zecon::ParseDeviceFields(buffer.CStr());
  zecon::ParseTimerLines(buffer.CStr());
  for (int skip = 0; skip < 4; ++skip) zecon::PickWords(buffer.CStr(), skip, 2);
  return 0;
}
