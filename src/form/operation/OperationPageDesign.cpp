// SPDX-License-Identifier: GPL-3.0-or-later
// The operation page's controls as the window starts with them.
#include "form/pages/TOperationPage.h"

#include <algorithm>
#include <iterator>

#include "core/remote/PanelCaptions.h"
#include "form/controls/ControlDesign.h"

namespace zecon {

using design::Button;
using design::MakerCombo;

TOperationPage::TOperationPage(TZeControll& shell) : Shell(shell) {
  GroupTvVtr.SetCaption(Sjis(kTvGroupCaption));
  // The numbered buttons' captions are those the command line names them by.
  // A button that shows a picture goes by its caption without showing it.
  TButton* pad[] = {&Ch1, &Ch2, &Ch3, &Ch4, &Ch5, &Ch6, &Ch7, &Ch8, &Ch9, &Ch10, &Ch11, &Ch12, &TvVideo, &TvChUp, &TvChDown};
  for (int n = 1; n <= std::min(PanelButtonCount("TV1"), static_cast<int>(std::size(pad))); ++n)
    if (PanelPicture("TV1", n).empty()) pad[n - 1]->SetCaption(PanelCaption("TV1", n));
  Button(TvVtr, kTvVtrCaption, "ボタンのモードを切替ます");
  GroupBox3.SetCaption(Sjis(kTvGroupCaption));
  TvPower.SetCaption(PanelCaption("TV2", 1));
  Volume.SetCaption(Sjis(kVolumeCaption));
  VolUp.SetCaption(PanelCaption("TV2", 2));
  VolDown.SetCaption(PanelCaption("TV2", 3));
  Mute.SetCaption(PanelCaption("TV2", 4));
  MakerCombo(ComboTv);
  GroupBox1.SetCaption(Sjis(kVtrGroupCaption));
  VtrPower.SetCaption(PanelCaption("VTR2", 1));
  MakerCombo(ComboVtr);
  GroupExt.SetCaption(Sjis(kUserGroupCaption));
  MakerCombo(ComboExt);
}

}  // namespace zecon
