// SPDX-License-Identifier: GPL-3.0-or-later
// The form's registry handlers: the maker lists, the signal data table's
// refusal, the user buttons' captions and the count label. The form-free
// rules they apply are in SignalRegistry.
#include "registry/SignalRegistry.h"

#include <algorithm>

#include "app/TZeControll.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {
namespace {

bool ListHolds(const TItemList& list, const std::string& maker) {
  for (const std::string& item : list.Items())
    if (EqualsIgnoringAsciiCase(item, maker)) return true;
  return false;
}

}  // namespace

void TZeControll::ClearRegistry() {
  Signals.Clear();
  ListBox.Clear();
  ComboTv.Clear();
  ComboVtr.Clear();
  ComboExt.Clear();
  MakerBox.Clear();
}

TComboBox* TZeControll::MakerListOf(const std::string& category) {
  if (category == "TV1" || category == "TV2") return &ComboTv;
  if (category == "VTR1" || category == "VTR2") return &ComboVtr;
  if (category == "USER") return &ComboExt;
  return nullptr;
}

void TZeControll::AddMaker(const std::string& maker, const std::string& category) {
  if (!ListHolds(MakerBox, maker)) MakerBox.Add(maker);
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
  for (TButton* b : buttons) b->SetCaption({});
  // No word of a line holds a space: such a maker has no lines.
  const std::string& maker = ComboExt.Text();
  if (maker.find(' ') != std::string::npos) return;
  // The user maker's USER lines stand together in the sorted list (a run of
  // one beginning): found by binary search, so that a registration into a
  // long list looks at these lines only, not at every maker's.
  const std::string userLines = maker + " USER ";
  const std::vector<std::string>& lines = ListBox.Items();
  auto line = std::lower_bound(lines.begin(), lines.end(), userLines);
  for (; line != lines.end() && StartsWith(*line, userLines); ++line) {
    const EntryLine entry(*line);
    if (!entry.HasSixWords()) return;
    int n = StrToInt(std::string(entry.Number()));
    if (n >= 1 && n <= 6 && buttons[n - 1]->Caption().empty())
      buttons[n - 1]->SetCaption(std::string(entry.Comment()));
  }
}

void TZeControll::UserChange() { SetUserCaptions(); }

void TZeControll::RefreshTotal() { Total.SetCaption(DecimalText(ListBox.Count()) + Sjis("件")); }

}  // namespace zecon
