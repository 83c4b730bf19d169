// The signal plot of the working signal, and the form's glue: the button and
// the menu item that open the plot, and what the plot follows.
#include "learning/WorkingSignalPlot.h"

#include <algorithm>
#include <numeric>

#include "app/TZeControll.h"
#include "controls/Errors.h"
#include "learning/Registration.h"
#include "learning/SignalText.h"
#include "text/Cp932.h"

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

void TZeControll::DataPlotClick() { Plat.ShowSignalPlot(); }

void TZeControll::KW1Click() { DataPlotClick(); }

TSignalPlot TZeControll::WorkingSignalPlot() const {
  // The room of applying the correction (HoseiSetClick), not of a test send.
  const std::size_t room = std::min(Engine.ReceivedData.kCapacity, Engine.InfoBuffer.kCapacity);
  return PlotSignal(SettingData.Caption() != NoDataCaption(), Engine.ReceivedData.View(), Hosei.Text(), room);
}

std::uint64_t TZeControll::WorkingSignalRevision() const {
  // Each counter only grows, so their sum moves whenever one of them does.
  return Engine.ReceivedData.Revision() + SettingData.Revision() + Hosei.Revision();
}

}  // namespace zecon
