// SPDX-License-Identifier: GPL-3.0-or-later
// The information request of the device and timer pages, and the reading of
// its reply into the device page's fields or the timer list.
#include "form/shell/TZeControll.h"
#include "actions/Information.h"
#include "core/link/SessionEngine.h"
#include "core/text/Cp932.h"

namespace zecon {

void TZeControll::GetSysClick(const TControl* sender) {
  if (Engine.RefuseBusy()) return;
  TimerRequest = sender == &GetSysTimer;
  WriteStatus(Sjis("情報を受信しています"));
  Engine.StartSession(InfoRequest());
}

static_assert(decltype(SessionEngine::InfoBuffer)::kCapacity == 3000,
              "the message about a cut reply names the info buffer's capacity");

void TZeControll::ParseInfoReply() {
  const char* reply = Engine.InfoBuffer.CStr();
  const TInformation info = ReadInformation(reply, Engine.ReplyCut(), TimerRequest);
  const TInfoReplyCheck& check = info.Check;
  if (!check.Message.empty()) {
    // The session ends here, so that its closing "E" leaves the message.
    ErrorOut(check.Message);
    Engine.EndAfterThisReply();
  }
  if (!check.Usable) return;
  if (TimerRequest) {
    ListTimer.SetItems(info.Timer);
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
