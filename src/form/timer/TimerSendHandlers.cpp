// SPDX-License-Identifier: GPL-3.0-or-later
// TimerSendClick: the timer list replaces the unit's whole schedule in one
// write; an empty list clears it.
#include "form/shell/TZeControll.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerText.h"

namespace zecon {

void TZeControll::TimerSendClick() {
  const bool clear = ListTimer.Count() == 0;
  const char* question = clear ? "タイマーデータをクリアしますか？" : "タイマーデータを転送しますか？";
  if (Plat.MessageBox(Sjis(question), Sjis("転送"), TMsgButtons::OkCancel) != TMsgAnswer::Ok) return;
  if (Engine.SessionBusy()) {
    ErrorOut(BusyMessage());
    return;
  }
  if (clear) {
    Engine.CommandText.Set(command::kTimerClear);
    Engine.StartSession(script::kTimerClear);
    return;
  }
  // Lines read from the unit are not limited in number; a schedule cut to fit
  // the buffer would reach the unit without its last entries.
  std::optional<std::string> text = BuildTimerText(ListTimer.Items(), Engine.InfoBuffer.kCapacity);
  if (!text) {
    ErrorOut(Sjis("タイマーデータが多すぎて転送出来ません"));
    return;
  }
  Engine.InfoBuffer.Set(*text);
  WriteStatus(Sjis("タイマーデータを転送しています"));
  Engine.StartSession(script::kTimerText);
}

}  // namespace zecon
