// SPDX-License-Identifier: GPL-3.0-or-later
// The information request of the device and timer pages, and the reading of
// its reply into the device page's fields or the timer list.
#include "form/shell/TZeControll.h"
#include "core/device/InfoReply.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"

namespace zecon {

void TZeControll::GetSysClick(const TControl* sender) {
  if (Engine.SessionBusy()) {
    ErrorOut(BusyMessage());
    return;
  }
  TimerRequest = sender == &GetSysTimer;
  Engine.CommandText.Set(command::kInformation);
  WriteStatus(Sjis("情報を受信しています"));
  Engine.StartSession(script::kInformation);
}

static_assert(decltype(SessionEngine::InfoBuffer)::kCapacity == 3000,
              "the message about a cut reply names the info buffer's capacity");

void TZeControll::ParseInfoReply() {
  const char* reply = Engine.InfoBuffer.CStr();
  const TInfoReplyCheck check = CheckInfoReply(reply, Engine.ReplyCut(), TimerRequest);
  if (!check.Message.empty()) {
    // The session ends here, so that its closing "E" leaves the message.
    ErrorOut(check.Message);
    Engine.EndAfterThisReply();
  }
  if (!check.Usable) return;
  if (TimerRequest) {
    ListTimer.SetItems(ParseTimerLines(reply));
    return;
  }
  TDeviceFields fields = ParseDeviceFields(reply);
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
