// SPDX-License-Identifier: GPL-3.0-or-later
// The form's registry handlers: the maker lists, the signal data table's
// refusal, the user buttons' captions and the count label. The form-free
// rules they apply are in SignalRegistry.
#include "core/registry/SignalRegistry.h"

#include <array>

#include "form/shell/TZeControll.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

bool ListHolds(const TItemList& list, const std::string& maker) {
  for (const std::string& item : list.Items())
    if (EqualsIgnoringAsciiCase(item, maker)) return true;
  return false;
}

}  // namespace

void TZeControll::ClearRegistry() {
  // A Save still waiting would write what replaces the registry under its name.
  EndSaveWait();
  Signals.Clear();
  DataPage.ListBox.Clear();
  ComboTv.Clear();
  ComboVtr.Clear();
  ComboExt.Clear();
  DataPage.MakerBox.Clear();
}

TComboBox* TZeControll::MakerListOf(const std::string& category) {
  if (category == "TV1" || category == "TV2") return &ComboTv;
  if (category == "VTR1" || category == "VTR2") return &ComboVtr;
  if (category == "USER") return &ComboExt;
  return nullptr;
}

void TZeControll::AddMaker(const std::string& maker, const std::string& category) {
  if (!ListHolds(DataPage.MakerBox, maker)) DataPage.MakerBox.Add(maker);
  TComboBox* list = MakerListOf(category);
  if (list && !ListHolds(*list, maker)) list->Add(maker);
}

int TZeControll::StoreSignalText(const std::string& signalText) {
  int slot = Signals.Store(signalText);
  if (slot < 0) ShowTableFull();
  return slot;
}

void TZeControll::ShowTableFull() { Plat.MessageBox(TableFullMessage(), Sjis("エラー"), TMsgButtons::Ok); }

void TZeControll::SetUserCaptions() {
  TButton* buttons[] = {&Ext1, &Ext2, &Ext3, &Ext4, &Ext5, &Ext6};
  std::array<std::string, kUserButtons> captions;
  auto show = [&] {
    for (int i = 0; i < kUserButtons; ++i) buttons[i]->SetCaption(captions[i]);
  };
  try {
    FillUserCaptions(DataPage.ListBox.Items(), ComboExt.Text(), captions);
  } catch (...) {
    // The captions found before the line at fault are shown, as the pass left them.
    show();
    throw;
  }
  show();
}

void TZeControll::UserChange() { SetUserCaptions(); }


}  // namespace zecon
