// SPDX-License-Identifier: GPL-3.0-or-later
// The click handlers of the operation page's numbered buttons and the channel
// pad's TV/VTR switch: each finds its button number and calls PressButton.
#include <initializer_list>

#include "form/shell/TZeControll.h"
#include "core/remote/PanelCaptions.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// Position (from 1) of the sender among the handler's buttons; -1 for any other.
int NumberOf(const TControl* sender, std::initializer_list<const TControl*> buttons) {
  int number = 1;
  for (const TControl* b : buttons) {
    if (b == sender) return number;
    ++number;
  }
  return -1;
}

}  // namespace

void TZeControll::ChClick(const TControl* sender) {
  WriteStatus({});
  int number = NumberOf(sender, {&Ch1, &Ch2, &Ch3, &Ch4, &Ch5, &Ch6, &Ch7, &Ch8, &Ch9, &Ch10,
                                 &Ch11, &Ch12, &TvVideo, &TvChUp, &TvChDown});
  if (ChannelTarget == 1) PressButton(number, "TV1", ComboTv.Text());
  else PressButton(number, "VTR1", ComboVtr.Text());
}

void TZeControll::TvClick(const TControl* sender) {
  WriteStatus({});
  PressButton(NumberOf(sender, {&TvPower, &VolUp, &VolDown, &Mute}), "TV2", ComboTv.Text());
}

void TZeControll::VtrClick(const TControl* sender) {
  WriteStatus({});
  PressButton(NumberOf(sender, {&VtrPower, &REW, &Play, &FF, &Rec, &Stop, &Pause}), "VTR2",
              ComboVtr.Text());
}

void TZeControll::ExtClick(const TControl* sender) {
  WriteStatus({});
  PressButton(NumberOf(sender, {&Ext1, &Ext2, &Ext3, &Ext4, &Ext5, &Ext6}), "USER",
              ComboExt.Text());
}

void TZeControll::TvVtrClick() {
  WriteStatus({});
  ChannelTarget = static_cast<std::int16_t>((ChannelTarget + 1) % 2);
  GroupTvVtr.SetCaption(Sjis(ChannelTarget == 1 ? kTvGroupCaption : kVtrGroupCaption));
}

}  // namespace zecon
