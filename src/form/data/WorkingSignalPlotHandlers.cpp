// SPDX-License-Identifier: GPL-3.0-or-later
// The data page's glue of the signal plot: the button that opens it (the
// shell's KW1 menu item calls it too), and the working signal it shows and
// follows.
#include <algorithm>

#include "form/pages/TDataPage.h"
#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/learning/WorkingSignalPlot.h"
#include "core/texts/Messages.h"

namespace zecon {

void TDataPage::DataPlotClick() { Shell.Plat.ShowSignalPlot(); }

TSignalPlot TDataPage::WorkingSignalPlot() const {
  // The room of applying the correction (HoseiSetClick), not of a test send.
  return PlotSignal(SettingData.Caption() != Cp932(TMessage::NoDataCaption), WorkingSignal.View(), Hosei.Text(),
                    WorkingSignal.kCapacity);
}

std::uint64_t TDataPage::WorkingSignalRevision() const {
  // Each counter only grows, so their sum moves whenever one of them does.
  return WorkingSignal.Revision() + SettingData.Revision() + Hosei.Revision();
}

}  // namespace zecon
