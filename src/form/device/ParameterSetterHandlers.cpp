// SPDX-License-Identifier: GPL-3.0-or-later
// The "転送" buttons of the device page: each checks its edit, writes back
// what the check made of it, and sends its one setting to the unit.
#include "form/shell/TZeControll.h"
#include "actions/DeviceSetting.h"
#include "core/settings/ProgramSettings.h"

namespace zecon {

void TZeControll::SendSetting(TEdit& edit, const TSetting& setting) {
  // The window sends a fallback without a word, as it always has.
  if (setting.Checked.EditText) edit.SetText(*setting.Checked.EditText);
  if (setting.Refused()) {
    ErrorOut(setting.Checked.Refusal);
    return;
  }
  StartAnnouncedSession(setting.Request);
}

std::string TZeControll::FallbackPassword() const {
  return ReadProgramSettings(Profile).FallbackPassword;
}

void TZeControll::DateSetClick() { SendSetting(Zeku17Date, DeviceSetting(TDeviceSetting::Date, Zeku17Date.Text())); }
void TZeControll::TimeSetClick() { SendSetting(Zeku17Time, DeviceSetting(TDeviceSetting::Time, Zeku17Time.Text())); }
void TZeControll::TimeAdjSetClick() {
  SendSetting(TimeAdjS, DeviceSetting(TDeviceSetting::Adjust, TimeAdjS.Text()));
}
void TZeControll::PassWordSetClick() {
  SendSetting(PassWord, DeviceSetting(TDeviceSetting::Password, PassWord.Text(), FallbackPassword()));
}
void TZeControll::AnsSecSetClick() { SendSetting(AnsSec, DeviceSetting(TDeviceSetting::Answer, AnsSec.Text())); }
void TZeControll::SendWaitSetClick() {
  SendSetting(SendWait, DeviceSetting(TDeviceSetting::Wait, SendWait.Text()));
}
void TZeControll::RatioSetClick() { SendSetting(Ratio, DeviceSetting(TDeviceSetting::Ratio, Ratio.Text())); }

}  // namespace zecon
