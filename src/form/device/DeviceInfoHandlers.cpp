// SPDX-License-Identifier: GPL-3.0-or-later
// The information request of the device and timer pages, and the reading of
// its reply into the device page's fields or the timer list.
#include "form/pages/TDevicePage.h"
#include "form/shell/TZeControll.h"
#include "actions/Information.h"
#include "core/link/SessionEngine.h"
#include "core/text/Cp932.h"

namespace zecon {

void TDevicePage::GetSysClick(const TControl* sender) {
  if (Shell.Engine.RefuseBusy()) return;
  Shell.TimerRequest = sender == &Shell.TimerPage.GetSysTimer;
  Shell.WriteStatus(Sjis("情報を受信しています"));
  Shell.Engine.StartSession(InfoRequest());
}

static_assert(decltype(SessionEngine::InfoBuffer)::kCapacity == 3000,
              "the message about a cut reply names the info buffer's capacity");

void TDevicePage::ParseInfoReply() {
  const char* reply = Shell.Engine.InfoBuffer.CStr();
  const TInformation info = ReadInformation(reply, Shell.Engine.ReplyCut(), Shell.TimerRequest);
  const TInfoReplyCheck& check = info.Check;
  if (!check.Message.empty()) {
    // The session ends here, so that its closing "E" leaves the message.
    Shell.ErrorOut(check.Message);
    Shell.Engine.EndAfterThisReply();
  }
  if (!check.Usable) return;
  if (Shell.TimerRequest) {
    Shell.TimerPage.ListTimer.SetItems(info.Timer);
    return;
  }
  const TDeviceFields& fields = info.Fields;
  auto show = [](TEdit& edit, const std::optional<std::string>& value) {
    if (value) edit.SetText(*value);
  };
  show(Zeku17Date, fields.Date);
  show(Zeku17Time, fields.Time);
  show(PassWord, fields.Password);
  show(Ratio, fields.Ratio);
  show(AnsSec, fields.AnswerTime);
  show(SendWait, fields.SendWait);
  show(TimeAdjS, fields.TimeAdjust);
}

}  // namespace zecon
