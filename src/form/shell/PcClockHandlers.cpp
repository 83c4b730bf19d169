// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands of the PC clock: "PCの時刻を読込" puts the PC's
// clock in the device page's date and time fields, "PCの時刻を設定" sends it
// to the unit in the two exchanges of zecon-cli clock --from-pc.
#include "form/shell/TZeControll.h"
#include "actions/DeviceSetting.h"
#include "core/device/PcClock.h"

namespace zecon {

// Fills the fields only; the user sends them with their "転送" buttons.
void TZeControll::KP1Click() {
  const TClockFields fields = PcClockFields(PcClock());
  TabbedNotebook1.SetPage(kPageDevice);
  DevicePage.Zeku17Date.SetText(fields.Date);
  DevicePage.Zeku17Time.SetText(fields.Time);
}

// The date first, then the time, each from the clock as it reads just before
// its exchange: the date's exchange takes about a second, which a time read
// with it would put the unit behind by.
void TZeControll::KP2Click() {
  if (Engine.RefuseBusy()) return;
  const TClockFields fields = PcClockFields(PcClock());
  const TSetting date = ClockDateSetting(fields);
  if (date.Refused()) {
    ErrorOut(date.Checked.Refusal);
    return;
  }
  DevicePage.Zeku17Date.SetText(fields.Date);
  const std::uint64_t errorsBefore = errorsShown_;
  if (Engine.StartSession(date.Request) != 0 || errorsShown_ != errorsBefore) return;
  if (Engine.SessionBusy())
    pcClockTimeNext_ = true;
  else
    SendPcClockTime();
}

void TZeControll::SendPcClockTime() {
  const TClockFields fields = PcClockFields(PcClock());
  const TSetting time = ClockTimeSetting(fields);
  if (time.Refused()) {
    ErrorOut(time.Checked.Refusal);
    return;
  }
  DevicePage.Zeku17Time.SetText(fields.Time);
  StartAnnouncedSession(time.Request);
}

}  // namespace zecon
