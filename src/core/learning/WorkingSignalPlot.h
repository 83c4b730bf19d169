// SPDX-License-Identifier: GPL-3.0-or-later
// What the signal plot shows of the working signal: its values and, with a
// correction value typed, the values that applying the correction would make,
// or the message that stands instead of a plot. A plain function over texts,
// so any front end draws the same thing; the form's glue is in
// WorkingSignalPlotHandlers.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

struct TSignalPlot {
  std::vector<std::int32_t> Values;     // the working signal, in the unit's counts
  int Correction = 0;                   // the correction value; 0: nothing drawn over it
  std::vector<std::int32_t> Corrected;  // with a correction: the corrected values
  std::string Message;                  // CP932; not empty: shown instead of a plot
  bool Ok() const { return Message.empty(); }
};

// The plot of `signal` when `usable` (SettingData reads "データ有"), with the
// correction typed as `correctionText`, corrected into at most `room`
// characters as applying it would be. Instead of a plot: "データが有りません"
// without a usable signal, "データが異常です" for a text that is not a signal
// text up to its end mark, the conversion error for an empty or lone-sign
// correction, and the correction's own refusal.
TSignalPlot PlotSignal(bool usable, std::string_view signal, const std::string& correctionText,
                       std::size_t room);

// The sum of the values: the signal's length in the unit's counts.
std::int64_t SignalLength(const std::vector<std::int32_t>& values);

}  // namespace zecon
