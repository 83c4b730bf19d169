// SPDX-License-Identifier: GPL-3.0-or-later
// The "操作" page of the main window: the remote control's panels (the
// channel pad, the TV, VTR and user buttons) with their maker lists, and the
// one path of every numbered press, which sends, registers or records a
// timer step. It reaches the window-wide parts and the other pages through
// the shell it is built with.
#pragma once

#include <string>

#include "form/controls/Controls.h"

namespace zecon {

class TZeControll;

class TOperationPage {
 public:
  explicit TOperationPage(TZeControll& shell);

  TGroupBox GroupTvVtr{"GroupTvVtr"};        // the channel pad: "ＴＶ" or "ＶＴＲ", as TvVtr switches it
  TButton Ch1{"Ch1"}, Ch2{"Ch2"}, Ch3{"Ch3"}, Ch4{"Ch4"}, Ch5{"Ch5"}, Ch6{"Ch6"};
  TButton Ch7{"Ch7"}, Ch8{"Ch8"}, Ch9{"Ch9"}, Ch10{"Ch10"}, Ch11{"Ch11"}, Ch12{"Ch12"};
  TButton TvVtr{"TvVtr"}, TvVideo{"TvVideo"}, TvChUp{"TvChUp"}, TvChDown{"TvChDown"};
  TGroupBox GroupBox3{"GroupBox3"};          // "ＴＶ": the TV's own buttons
  TButton TvPower{"TvPower"};
  TGroupBox Volume{"Volume"};
  TButton VolUp{"VolUp"}, VolDown{"VolDown"}, Mute{"Mute"};
  TComboBox ComboTv{"ComboTv"};
  TGroupBox GroupBox1{"GroupBox1"};          // "ＶＴＲ": the VTR's buttons
  TButton VtrPower{"VtrPower"}, REW{"REW"}, Play{"Play"}, FF{"FF"}, Rec{"Rec"}, Stop{"Stop"}, Pause{"Pause"};
  TComboBox ComboVtr{"ComboVtr"};
  TGroupBox GroupExt{"GroupExt"};            // "ユーザ": the six user buttons
  TButton Ext1{"Ext1"}, Ext2{"Ext2"}, Ext3{"Ext3"}, Ext4{"Ext4"}, Ext5{"Ext5"}, Ext6{"Ext6"};
  TComboBox ComboExt{"ComboExt"};

  // ---- Remote panel --------------------------------------------------------
  void ChClick(const TControl* sender);
  void TvClick(const TControl* sender);
  void VtrClick(const TControl* sender);
  void ExtClick(const TControl* sender);
  void TvVtrClick();
  void PressButton(int number, const std::string& category, const std::string& maker);
  void RegisterByPress(int number, const std::string& category);
  void CodeEntryPress(int number, const std::string& category, const std::string& maker);
  // The user buttons' captions: the comments of the registry's USER lines of
  // the maker in ComboExt.
  void SetUserCaptions();
  void UserChange();                          // OnChange of ComboExt

 private:
  TZeControll& Shell;
};

}  // namespace zecon
