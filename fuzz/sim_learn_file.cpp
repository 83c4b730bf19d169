// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a --learn-file of zeku17-sim: the file is refused with a
// reason, or its signal is what "L99" learns and "D199" gives back, after the
// header the PC drops.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SignalText.h"
#include "Unit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string signal = zecon::sim::LearnFileSignal(content);
  if (signal.find_first_of(" \t\r\n") != std::string::npos) __builtin_trap();
  if (!zecon::sim::SignalTextProblem(signal).empty()) return 0;
  zecon::sim::UnitOptions options;
  options.clock = [] { return std::int64_t{831935133'000}; };
  options.learnable = {signal};
  zecon::sim::Unit unit(std::move(options));
  std::string reply = unit.Receive("QL99");
  reply += unit.Pause();
  reply += unit.Receive("QD199");
  reply += unit.Pause();
  if (reply != "AADAT" + signal + "\r\n") __builtin_trap();
  return 0;
}
