// SPDX-License-Identifier: GPL-3.0-or-later
// TimerSendClick: the timer list replaces the unit's whole schedule in one
// write; an empty list clears it.
#include "actions/TimerSchedule.h"
#include "form/shell/TZeControll.h"
#include "form/pages/TTimerPage.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TTimerPage::TimerSendClick() {
  const bool clear = ListTimer.Count() == 0;
  const char* question = clear ? "タイマーデータをクリアしますか？" : "タイマーデータを転送しますか？";
  if (Shell.Plat.MessageBox(Sjis(question), Sjis("転送"), TMsgButtons::OkCancel) != TMsgAnswer::Ok) return;
  if (Shell.Engine.RefuseBusy()) return;
  // Lines read from the unit are not limited in number: a schedule may be
  // too long to send.
  const TTimerPut put = TimerPut(ListTimer.Items());
  if (put.Refusal) {
    Shell.ErrorOut(Sjis("タイマーデータが多すぎて転送出来ません"));
    return;
  }
  if (!put.Clears) Shell.WriteStatus(Cp932(TMessage::TimerTransferring));
  Shell.Engine.StartSession(put.Request);
}

}  // namespace zecon
