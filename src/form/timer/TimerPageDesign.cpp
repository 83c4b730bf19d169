// SPDX-License-Identifier: GPL-3.0-or-later
// The timer page's controls as the window starts with them.
#include "form/pages/TTimerPage.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/texts/DayWords.h"
#include "form/controls/ControlDesign.h"

namespace zecon {

using design::Button;
using design::Edit;

TTimerPage::TTimerPage(TZeControll& shell) : Shell(shell) {
  Label5.SetCaption(Sjis("一覧"));
  // Several rows can be selected at once, as the hint of TimerDel speaks of deleting the selected
  // data.
  ListTimer.SetMultiSelect(true);
  ListTimerFont = {"System", 0, 13};
  Button(GetSysTimer, design::kInfoRequestCaption, "タイマーデータを受信します");
  std::vector<std::string> days;
  // These words are more than display: CodeEntryPress passes the selected item's text on as the
  // day word of a timer line.
  for (std::string_view word : kDayWords) days.push_back(Sjis(word));
  ListWeek.SetItems(std::move(days));

  Button(TimerDel, "削除", "選択されているデータを一覧から削除します");
  Button(TimerSend, "転送", "上書きで一覧の内容をZEKU-17に設定します");
  GroupBox7.SetCaption(Sjis("簡単設定"));
  Label15.SetCaption(Sjis("時間"));
  // CodeEntryPress takes the start time of a new timer line from this text.
  Edit(TimerTime, 5, "タイマーの開始 時:分");
  Button(EasySetStart, "開始", "簡単設定を開始します");
  Label16.SetCaption(Sjis("内容"));
  Button(EasyAppend, "追加", "内容を一覧に追加します");
}

}  // namespace zecon
