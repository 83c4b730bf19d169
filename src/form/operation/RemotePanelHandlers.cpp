// SPDX-License-Identifier: GPL-3.0-or-later
// The click handlers of the operation page's numbered buttons and the channel
// pad's TV/VTR switch: each finds its button number and calls PressButton.
#include <array>
#include <initializer_list>

#include "form/pages/TOperationPage.h"
#include "form/shell/TZeControll.h"
#include "core/remote/PanelCaptions.h"
#include "core/registry/SignalRegistry.h"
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

void TOperationPage::ChClick(const TControl* sender) {
  Shell.WriteStatus({});
  int number = NumberOf(sender, {&Ch1, &Ch2, &Ch3, &Ch4, &Ch5, &Ch6, &Ch7, &Ch8, &Ch9, &Ch10,
                                 &Ch11, &Ch12, &TvVideo, &TvChUp, &TvChDown});
  if (Shell.ChannelTarget == 1) PressButton(number, "TV1", ComboTv.Text());
  else PressButton(number, "VTR1", ComboVtr.Text());
}

void TOperationPage::TvClick(const TControl* sender) {
  Shell.WriteStatus({});
  PressButton(NumberOf(sender, {&TvPower, &VolUp, &VolDown, &Mute}), "TV2", ComboTv.Text());
}

void TOperationPage::VtrClick(const TControl* sender) {
  Shell.WriteStatus({});
  PressButton(NumberOf(sender, {&VtrPower, &REW, &Play, &FF, &Rec, &Stop, &Pause}), "VTR2",
              ComboVtr.Text());
}

void TOperationPage::ExtClick(const TControl* sender) {
  Shell.WriteStatus({});
  PressButton(NumberOf(sender, {&Ext1, &Ext2, &Ext3, &Ext4, &Ext5, &Ext6}), "USER",
              ComboExt.Text());
}

void TOperationPage::SetUserCaptions() {
  TButton* buttons[] = {&Ext1, &Ext2, &Ext3, &Ext4, &Ext5, &Ext6};
  std::array<std::string, kUserButtons> captions;
  auto show = [&] {
    for (int i = 0; i < kUserButtons; ++i) buttons[i]->SetCaption(captions[i]);
  };
  try {
    FillUserCaptions(Shell.DataPage.ListBox.Items(), ComboExt.Text(), captions);
  } catch (...) {
    // The captions found before the line at fault are shown, as the pass left them.
    show();
    throw;
  }
  show();
}

void TOperationPage::UserChange() { SetUserCaptions(); }

void TOperationPage::TvVtrClick() {
  Shell.WriteStatus({});
  Shell.ChannelTarget = static_cast<std::int16_t>((Shell.ChannelTarget + 1) % 2);
  GroupTvVtr.SetCaption(Sjis(Shell.ChannelTarget == 1 ? kTvGroupCaption : kVtrGroupCaption));
}

}  // namespace zecon
