// SPDX-License-Identifier: GPL-3.0-or-later
// What the signal plot shows of a signal text, without the form.
#include "core/learning/WorkingSignalPlot.h"

#include <numeric>

#include "core/files/Errors.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/text/Cp932.h"

namespace zecon {

TSignalPlot PlotSignal(bool usable, std::string_view signal, const std::string& correctionText,
                       std::size_t room) {
  TSignalPlot plot;
  if (!usable) {
    plot.Message = Sjis("データが有りません");
    return plot;
  }
  if (!ReadSignalValues(signal, plot.Values)) {
    plot.Values.clear();
    plot.Message = Sjis("データが異常です");
    return plot;
  }
  try {
    plot.Correction = CorrectionValue(correctionText);
  } catch (const EConvertError& e) {
    // Applying now would be abandoned with this error; the plot says so.
    plot.Message = e.what();
    return plot;
  }
  if (plot.Correction == 0) return plot;
  TCorrection corrected = CorrectSignalText(signal, plot.Correction, room);
  if (!corrected.Ok()) {
    plot.Message = corrected.Refusal;
    return plot;
  }
  // A corrected text is a signal text by construction.
  ReadSignalValues(corrected.Text, plot.Corrected);
  return plot;
}

std::int64_t SignalLength(const std::vector<std::int32_t>& values) {
  return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

}  // namespace zecon
