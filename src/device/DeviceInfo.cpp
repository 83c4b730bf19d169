// The information request of the device and timer pages, and the reading of
// its reply into the device page's fields or the timer list.
#include "app/TZeControll.h"
#include "device/InfoReply.h"
#include "link/Commands.h"
#include "text/Cp932.h"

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

void TZeControll::ParseInfoReply() {
  const char* reply = Engine.InfoBuffer.CStr();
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
