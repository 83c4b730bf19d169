// SPDX-License-Identifier: GPL-3.0-or-later
// The "転送" buttons of the device page: each checks its edit, writes back
// what the check made of it, and sends its one setting to the unit.
#include "form/shell/TZeControll.h"
#include "core/device/DeviceParameters.h"
#include "core/link/Commands.h"
#include "core/settings/ProgramSettings.h"

namespace zecon {

void TZeControll::SendSetting(TEdit& edit, const TSetterResult& result) {
  if (result.EditText) edit.SetText(*result.EditText);
  if (!result.Command) {
    ErrorOut(result.Refusal);
    return;
  }
  if (Engine.SessionBusy()) {
    ErrorOut(BusyMessage());
    return;
  }
  Engine.CommandText.Set(*result.Command);
  StartAnnouncedSession(script::kParameter);
}

std::string TZeControll::FallbackPassword() const {
  return ReadProgramSettings(Profile).FallbackPassword;
}

void TZeControll::DateSetClick() { SendSetting(Zeku17Date, DateCommand(Zeku17Date.Text())); }
void TZeControll::TimeSetClick() { SendSetting(Zeku17Time, TimeCommand(Zeku17Time.Text())); }
void TZeControll::TimeAdjSetClick() { SendSetting(TimeAdjS, ClockAdjustCommand(TimeAdjS.Text())); }
void TZeControll::PassWordSetClick() {
  SendSetting(PassWord, PasswordCommand(PassWord.Text(), FallbackPassword()));
}
void TZeControll::AnsSecSetClick() { SendSetting(AnsSec, AnswerTimeCommand(AnsSec.Text())); }
void TZeControll::SendWaitSetClick() { SendSetting(SendWait, SendWaitCommand(SendWait.Text())); }
void TZeControll::RatioSetClick() { SendSetting(Ratio, RatioCommand(Ratio.Text())); }

}  // namespace zecon
