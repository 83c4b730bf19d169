// SPDX-License-Identifier: GPL-3.0-or-later
// The form's handler of the menu command "PCの時刻を読込": the PC's clock into
// the device page's date and time fields.
#include "app/TZeControll.h"
#include "device/PcClock.h"

namespace zecon {

// Fills the fields only; the user sends them with their "転送" buttons.
void TZeControll::KP1Click() {
  const TClockFields fields = PcClockFields(PcClock());
  TabbedNotebook1.SetPage(kPageDevice);
  Zeku17Date.SetText(fields.Date);
  Zeku17Time.SetText(fields.Time);
}

}  // namespace zecon
