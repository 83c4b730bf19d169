// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a working signal and any correction value: the correction must
// stay within the room it is given, and what it writes must be a signal text
// that the opposite correction takes back to the same values. The signal plot
// of the same text draws exactly those values, each moved by the correction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/learning/SignalText.h"
#include "core/learning/WorkingSignalPlot.h"
#include "core/text/FixedText.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zecon;
  if (size < 3) return 0;
  const auto correction = static_cast<std::int16_t>(data[0] | (data[1] << 8));
  // The rooms the program gives: the received data buffer, the send text less
  // its six characters, and a small one that many texts overflow.
  constexpr std::size_t rooms[] = {1100, 1194, 16};
  const std::size_t room = rooms[data[2] % 3];
  // The working signal lives in the 1,100-character received data buffer.
  FixedText<1100> received;
  received.Set(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));

  IsSignalText(received.View());
  const TSignalPlot plot = PlotSignal(true, received.View(), std::to_string(correction), room);
  std::vector<std::int32_t> values;
  const bool readable = ReadSignalValues(received.View(), values);
  if (readable) {
    Check(plot.Values == values);
    if (plot.Ok() && correction != 0) {
      Check(plot.Corrected.size() == values.size());
      for (std::size_t i = 0; i < values.size(); ++i)
        Check(plot.Corrected[i] == values[i] + (i % 2 == 0 ? correction : -correction));
    }
  } else {
    Check(!plot.Ok() && plot.Values.empty());
  }
  TCorrection result = CorrectSignalText(received.View(), correction, room);
  // The plot refuses a correction exactly when applying it would.
  if (readable) Check(plot.Ok() == (correction == 0 || result.Ok()));
  Check(result.Text.size() <= room);
  if (!result.Ok()) {
    Check(result.Text.empty());
    return 0;
  }
  Check(IsSignalText(result.Text));
  Check(result.Text.size() >= 2 && result.Text.compare(result.Text.size() - 2, 2, "FF") == 0);

  TCorrection back = CorrectSignalText(result.Text, -correction, 3000);
  TCorrection plain = CorrectSignalText(received.View(), 0, 3000);
  if (back.Ok() && plain.Ok()) Check(back.Text == plain.Text);
  return 0;
}
