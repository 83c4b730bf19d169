// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar MainMenu1 as a table: the view builds its menus from it and
// runs an item's handler through the form's event dispatch. Not responsible
// for what the commands do (their handlers are the form's).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zecon {

class TZeControll;
class TTimerPage;

// What an item runs: a command of the shell, or of the timer page whose list
// the context menu belongs to.
class TMenuHandler {
 public:
  TMenuHandler() = default;
  TMenuHandler(std::nullptr_t) {}
  TMenuHandler(void (TZeControll::*shell)()) : shell_(shell) {}
  TMenuHandler(void (TTimerPage::*timerPage)()) : timerPage_(timerPage) {}
  explicit operator bool() const { return shell_ != nullptr || timerPage_ != nullptr; }
  bool operator==(const TMenuHandler&) const = default;
  // Runs it on the form; nothing for an empty handler.
  void operator()(TZeControll& form) const;

 private:
  void (TZeControll::*shell_)() = nullptr;
  void (TTimerPage::*timerPage_)() = nullptr;
};

struct TMenuItem {
  using Handler = TMenuHandler;

  std::string Name;         // "KF1", "KN1", ..., "N2" for the separator
  std::string Caption;      // CP932, "&" before the access key as in "ファイル(&F)"; "-" is a separator line
  char AccessKey = 0;       // the letter after "&"; 0 for a separator
  std::string Parent;       // the submenu the item belongs to; empty for the menu bar itself
  Handler OnClick = nullptr;  // nullptr for a submenu title or a separator
  // The key that runs the item from anywhere in the window, as a portable key
  // text ("Ctrl+Shift+S"); empty for none. The access key stays as well.
  std::string Shortcut;
  // The key is the window's own, shown beside the item but taken by the
  // window rather than by the item: F1 opens the help of the page shown.
  bool KeyTakenByWindow = false;
  // An item of the File menu's list of recent files: it stands for
  // RecentFiles[RecentIndex] and shows only while the list is that long (the
  // separator after the list with the first). -1 for every other item.
  int RecentIndex = -1;

  bool IsSeparator() const { return Caption == "-"; }
};

// Every item in menu order: each submenu title followed by its items.
const std::vector<TMenuItem>& MainMenu1();

// The context menu of the timer list (ListTimer), in order; its items have
// no parent.
const std::vector<TMenuItem>& TimerListMenu();

// The item of that name in the menu bar or the timer list's menu, or nullptr.
const TMenuItem* FindMenuItem(const std::string& name);

// Runs the item's handler as a click does, through the form's dispatch.
// False when the name has no handler.
bool ClickMenuItem(TZeControll& form, const std::string& name);

}  // namespace zecon
