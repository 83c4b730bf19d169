// SPDX-License-Identifier: GPL-3.0-or-later
// The "タイマー" page of the main window: the unit's schedule as a list, read
// from the unit, edited, kept in a file and sent back, and the easy setting
// that records a schedule step by the operation page's presses. It reaches
// the window-wide parts and the other pages through the shell it is built with.
#pragma once

#include <string_view>

#include "form/controls/Controls.h"

namespace zecon {

class TZeControll;
struct TMenuItem;

class TTimerPage {
 public:
  explicit TTimerPage(TZeControll& shell);

  TLabel Label5{"Label5"};                   // "一覧"
  TListBox ListTimer{"ListTimer"};
  TFont ListTimerFont;                       // its own font, not the window's
  TButton GetSysTimer{"GetSysTimer"};        // "情報受信": the device page's GetSysClick
  TListBox ListWeek{"ListWeek"};             // the 19 day words

  // ---- Deleting, transfer and the easy setting -----------------------------
  TButton TimerDel{"TimerDel"}, TimerSend{"TimerSend"};
  TGroupBox GroupBox7{"GroupBox7"};           // "簡単設定"
  TLabel Label15{"Label15"};                  // "時間"
  TEdit TimerTime{"TimerTime"};               // start time HH:MM
  TButton EasySetStart{"EasySetStart"};
  TLabel Label16{"Label16"};                  // "内容"
  TListBox ListEasy{"ListEasy"};              // lines recorded by code-entry presses
  TButton EasyAppend{"EasyAppend"};

  // ---- Timer list, easy setting and transfer -------------------------------
  void EasySetStartClick();
  void EasyAppendClick();
  void TimerDelClick();
  void TimerInfoDisp();                       // OnClick of ListTimer
  void TimerInfoDisp2();                      // OnClick of ListEasy
  void TimerSendClick();
  // The timer list's context menu: the list saved to a timer file (the
  // format of zecon-cli timer get/put), the list replaced by one, and the
  // current line given the easy setting's time and selected day in place.
  void TimerFileSaveClick();
  void TimerFileLoadClick();
  void TimerLineChangeClick();
  // Whether an item of that menu can run now, as the view shows it: a line's
  // change needs a line to change.
  bool ListMenuItemEnabled(const TMenuItem& item) const;

 private:
  // The time and day of a timer line into TimerTime and ListWeek.
  void ShowLineInEasySetting(std::string_view line);

  TZeControll& Shell;
};

}  // namespace zecon
