// SPDX-License-Identifier: GPL-3.0-or-later
// The form's registry handlers: the maker lists, the signal data table's
// refusal, the user buttons' captions and the count label. The form-free
// rules they apply are in SignalRegistry.
#include "core/registry/SignalRegistry.h"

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
  OperationPage.ComboTv.Clear();
  OperationPage.ComboVtr.Clear();
  OperationPage.ComboExt.Clear();
  DataPage.MakerBox.Clear();
}

TComboBox* TZeControll::MakerListOf(const std::string& category) {
  if (category == "TV1" || category == "TV2") return &OperationPage.ComboTv;
  if (category == "VTR1" || category == "VTR2") return &OperationPage.ComboVtr;
  if (category == "USER") return &OperationPage.ComboExt;
  return nullptr;
}

void TZeControll::AddMaker(const std::string& maker, const std::string& category) {
  if (!ListHolds(DataPage.MakerBox, maker)) DataPage.MakerBox.Add(maker);
  TComboBox* list = MakerListOf(category);
  if (list && !ListHolds(*list, maker)) list->Add(maker);
}

void TZeControll::ShowTableFull() { Plat.MessageBox(TableFullMessage(), Sjis("エラー"), TMsgButtons::Ok); }


}  // namespace zecon
