// SPDX-License-Identifier: GPL-3.0-or-later
// The form's glue of the signal plot: the button and the menu item that open
// it, and the working signal it shows and follows.
#include <algorithm>

#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/learning/WorkingSignalPlot.h"
#include "core/texts/Messages.h"

namespace zecon {

void TZeControll::DataPlotClick() { Plat.ShowSignalPlot(); }

void TZeControll::KW1Click() { DataPlotClick(); }

TSignalPlot TZeControll::WorkingSignalPlot() const {
  // The room of applying the correction (HoseiSetClick), not of a test send.
  return PlotSignal(SettingData.Caption() != Cp932(TMessage::NoDataCaption), WorkingSignal.View(), Hosei.Text(),
                    WorkingSignal.kCapacity);
}

std::uint64_t TZeControll::WorkingSignalRevision() const {
  // Each counter only grows, so their sum moves whenever one of them does.
  return WorkingSignal.Revision() + SettingData.Revision() + Hosei.Revision();
}

}  // namespace zecon
