// SPDX-License-Identifier: GPL-3.0-or-later
// The timer page's list handlers: the easy setting (start, append), deleting
// lines, and showing the comment of a clicked line's code.
#include "app/TZeControll.h"
#include "text/Cp932.h"
#include "timer/TimerLine.h"

namespace zecon {

void TZeControll::EasySetStartClick() {
  if (std::optional<std::string_view> refusal = StartTimeRefusal(TimerTime.Text())) {
    ErrorOut(std::string(*refusal));
    return;
  }
  ListEasy.Clear();
  TabbedNotebook1.SetPage(kPageOperation);
  WriteStatus(Sjis("実行順に操作してタイマーに戻して下さい"));
  CodeEntryMode = 1;
}

void TZeControll::EasyAppendClick() {
  if (ListEasy.Count() + ListTimer.Count() > kTimerLineLimit) {
    ErrorOut(Sjis("登録できるのは６０個迄です"));
    return;
  }
  ListTimer.SetSorted(false);
  for (const std::string& line : ListEasy.Items()) ListTimer.Add(line);
  ListEasy.Clear();
}

void TZeControll::TimerDelClick() {
  const int current = ListTimer.ItemIndex();
  if (current < 0 || !ListTimer.Selected(current)) return;
  if (Plat.MessageBox(Sjis("削除してもかまいませんか？"), Sjis("削除"), TMsgButtons::OkCancel) != TMsgAnswer::Ok)
    return;
  // From the current line upwards: selected lines below it stay.
  for (int i = current; i >= 0; --i)
    if (ListTimer.Selected(i)) ListTimer.Delete(i);
}

void TZeControll::TimerInfoDisp() {
  if (ListTimer.ItemIndex() < 0) return;
  ShowCodeComment(CodeKeyOfLine(ListTimer.Item(ListTimer.ItemIndex())));
}

void TZeControll::TimerInfoDisp2() {
  if (ListEasy.ItemIndex() < 0) return;
  ShowCodeComment(CodeKeyOfLine(ListEasy.Item(ListEasy.ItemIndex())));
}

}  // namespace zecon
