// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/shell/Menu.h"

#include "form/shell/TZeControll.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// Builds one table entry and takes the access key from the caption: "ファイル(&F)" gives F, while "-"
// or an empty caption leaves it 0. The search for "&" cannot hit half of a Japanese character, as
// no second byte of CP932 has that value.
TMenuItem Item(const char* name, const char* caption, const char* parent, TMenuItem::Handler onClick,
               const char* shortcut = "") {
  TMenuItem item;
  item.Shortcut = shortcut;
  item.Name = name;
  item.Caption = Sjis(caption);
  item.Parent = parent;
  item.OnClick = onClick;
  // The access key is ASCII, so it can be read from the converted caption.
  if (std::size_t amp = item.Caption.find('&'); amp != std::string::npos && amp + 1 < item.Caption.size())
    item.AccessKey = item.Caption[amp + 1];
  return item;
}

// The index counts from 0, so KR1 stands for the first recent file and KR4 for the fourth.
TMenuItem Recent(const char* name, int index, TMenuItem::Handler onClick) {
  // The caption is the file's name, which only the view can show: it is the
  // file system's bytes, not CP932.
  TMenuItem item = Item(name, "", "KF1", onClick);
  item.RecentIndex = index;
  return item;
}

std::vector<TMenuItem> BuildMainMenu() {
  TMenuItem recentEnd = Item("N3", "-", "KF1", nullptr);
  // Sharing index 0 with KR1 hides this separator while the list is empty; otherwise it would
  // stand directly below N2.
  recentEnd.RecentIndex = 0;
  TMenuItem help = Item("KH2", "ヘルプ(&H)", "KH1", &TZeControll::KH2Click, "F1");
  help.KeyTakenByWindow = true;
  // Items are tied to their submenu by the parent's name, so a renamed title needs the same change
  // in each of its items. Names must also stay unique across both menus, because FindMenuItem
  // returns the first match.
  return {
      Item("KF1", "ファイル(&F)", "", nullptr),
      Item("KN1", "新規(&N)", "KF1", &TZeControll::KN1Click, "Ctrl+N"),
      Item("KO1", "開く(&O)...", "KF1", &TZeControll::KO1Click, "Ctrl+O"),
      Item("KS1", "上書き保存(&S)", "KF1", &TZeControll::KS1Click, "Ctrl+S"),
      Item("KA1", "名前を付けて保存(&A)...", "KF1", &TZeControll::KA1Click, "Ctrl+Shift+S"),
      Item("N2", "-", "KF1", nullptr),
      Recent("KR1", 0, &TZeControll::KR1Click),
      Recent("KR2", 1, &TZeControll::KR2Click),
      Recent("KR3", 2, &TZeControll::KR3Click),
      Recent("KR4", 3, &TZeControll::KR4Click),
      recentEnd,
      Item("KX1", "終了(&X)", "KF1", &TZeControll::KX1Click, "Ctrl+Q"),
      Item("KO2", "オプション(&O)", "", nullptr),
      Item("KF2", "フォントの設定(&F)", "KO2", &TZeControll::KF2Click),
      Item("KP1", "PCの時刻を読込(&P)", "KO2", &TZeControll::KP1Click),
      Item("KP2", "PCの時刻を設定(&T)", "KO2", &TZeControll::KP2Click),
      Item("KW1", "波形(&W)", "KO2", &TZeControll::KW1Click),
      Item("KH1", "ヘルプ(&H)", "", nullptr),
      help,
      Item("KA2", "バージョン情報(&A)...", "KH1", &TZeControll::KA2Click),
  };
}

std::vector<TMenuItem> BuildTimerListMenu() {
  // The empty parent here means the top level of the context menu, though the same value marks a
  // title of the menu bar in the other table.
  return {
      Item("KT1", "ファイルに保存(&S)...", "", &TTimerPage::TimerFileSaveClick),
      Item("KT2", "ファイルから読込(&L)...", "", &TTimerPage::TimerFileLoadClick),
      Item("KT3", "時間と曜日を変更(&C)", "", &TTimerPage::TimerLineChangeClick),
  };
}

}  // namespace

// Each constructor sets at most one of the two pointers, so at most one command runs. A timer page
// command is called on the form's own TimerPage.
void TMenuHandler::operator()(TZeControll& form) const {
  if (shell_) (form.*shell_)();
  if (timerPage_) (form.TimerPage.*timerPage_)();
}

const std::vector<TMenuItem>& MainMenu1() {
  // Built on the first call and never changed afterwards, so the item pointers that FindMenuItem
  // hands out stay valid while the program runs.
  static const std::vector<TMenuItem> menu = BuildMainMenu();
  return menu;
}

const std::vector<TMenuItem>& TimerListMenu() {
  static const std::vector<TMenuItem> menu = BuildTimerListMenu();
  return menu;
}

const TMenuItem* FindMenuItem(const std::string& name) {
  // The menu bar is searched before the timer list's menu.
  for (const auto* menu : {&MainMenu1(), &TimerListMenu()})
    for (const TMenuItem& item : *menu)
      if (item.Name == name) return &item;
  return nullptr;
}

bool ClickMenuItem(TZeControll& form, const std::string& name) {
  const TMenuItem* item = FindMenuItem(name);
  // Submenu titles and separators are found by name but have no handler, so "KF1" or "N2" gives
  // false just as an unknown name does.
  if (!item || !item->OnClick) return false;
  // The result tells only that a handler was handed to Dispatch, not that the command succeeded: a
  // file dialog the user cancels still gives true.
  form.Dispatch([&] { item->OnClick(form); });
  return true;
}

}  // namespace zecon
