// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an --info-reply file of zeku17-sim: "I" is answered with
// exactly those bytes (NULs, "Q"s and all), or with their first N bytes under
// --reply-length N, between the answers to the handshakes around it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Unit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  zecon::sim::UnitOptions options;
  options.clock = [] { return std::int64_t{831935133'000}; };
  options.infoReply = file;
  // The first byte: 0 for the whole reply, else a cut.
  if (data[0] != 0) options.faults.replyLength = data[0] - 1u;
  zecon::sim::Unit unit(options);
  std::string expected = file;
  if (options.faults.replyLength && expected.size() > *options.faults.replyLength)
    expected.resize(*options.faults.replyLength);
  std::string reply = unit.Receive("QIQ");
  reply += unit.Pause();
  if (reply != "A" + expected + "A") __builtin_trap();
  return 0;
}
