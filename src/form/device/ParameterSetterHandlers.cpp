// SPDX-License-Identifier: GPL-3.0-or-later
// The "転送" buttons of the device page: each checks its edit, writes back
// what the check made of it, and sends its one setting to the unit.
#include "form/pages/TDevicePage.h"
#include "form/shell/TZeControll.h"
#include "actions/DeviceSetting.h"
#include "core/settings/ProgramSettings.h"

namespace zecon {

void TDevicePage::SendSetting(TEdit& edit, const TSetting& setting) {
  // The window sends a fallback without a word, as it always has.
  if (setting.Checked.EditText) edit.SetText(*setting.Checked.EditText);
  if (setting.Refused()) {
    Shell.ErrorOut(setting.Checked.Refusal);
    return;
  }
  Shell.StartAnnouncedSession(setting.Request);
}

std::string TDevicePage::FallbackPassword() const {
  return ReadProgramSettings(Shell.Profile).FallbackPassword;
}

void TDevicePage::DateSetClick() { SendSetting(Zeku17Date, DeviceSetting(TDeviceSetting::Date, Zeku17Date.Text())); }
void TDevicePage::TimeSetClick() { SendSetting(Zeku17Time, DeviceSetting(TDeviceSetting::Time, Zeku17Time.Text())); }
void TDevicePage::TimeAdjSetClick() {
  SendSetting(TimeAdjS, DeviceSetting(TDeviceSetting::Adjust, TimeAdjS.Text()));
}
void TDevicePage::PassWordSetClick() {
  SendSetting(PassWord, DeviceSetting(TDeviceSetting::Password, PassWord.Text(), FallbackPassword()));
}
void TDevicePage::AnsSecSetClick() { SendSetting(AnsSec, DeviceSetting(TDeviceSetting::Answer, AnsSec.Text())); }
void TDevicePage::SendWaitSetClick() {
  SendSetting(SendWait, DeviceSetting(TDeviceSetting::Wait, SendWait.Text()));
}
void TDevicePage::RatioSetClick() { SendSetting(Ratio, DeviceSetting(TDeviceSetting::Ratio, Ratio.Text())); }

}  // namespace zecon
