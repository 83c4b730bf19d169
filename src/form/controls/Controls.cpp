// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/controls/Controls.h"

#include <algorithm>

namespace zecon {
namespace {

// strcmp order: bytes compared as unsigned char.
bool ByteLess(const std::string& a, const std::string& b) { return a < b; }

}  // namespace

// Serials start at 1, since the counter is raised before it is stored, which leaves 0 free to mean
// no change yet. The slot is the serial modulo kKeptChanges, so change 17 overwrites change 1.
void TItemList::Changed(TListChange change) {
  change.serial = ++serial_;
  changes_[serial_ % kKeptChanges] = std::move(change);
  Touch();
}

// With serial_ at 20, serials 5 to 20 are still held: 20 - 4 is 16, so 4 gives null because its
// slot now holds 20. The pointer is into the ring, whose slot a later change reuses.
const TListChange* TItemList::Change(std::uint64_t serial) const {
  if (serial == 0 || serial > serial_ || serial_ - serial >= kKeptChanges) return nullptr;
  return &changes_[serial % kKeptChanges];
}

void TItemList::SortItems() {
  // Every file the program writes is in order already: one pass finds that,
  // where a sort would still compare every item about log2(n) times.
  const TItemOrder less = order_ ? order_ : ByteLess;
  if (std::is_sorted(items_.begin(), items_.end(), less)) return;
  // Stable: items that are equal keep the order they were added in, as
  // adding them one by one would have placed them.
  std::stable_sort(items_.begin(), items_.end(), less);
}

// Sorts only on the step from unsorted to sorted; switching sorting off leaves the items in the
// order they have.
void TItemList::SetSorted(bool s) {
  if (s && !sorted_) {
    SortItems();
    ItemsReset();
    // Sorting may have moved any item, so the old index could name a different one.
    itemIndex_ = -1;
  }
  sorted_ = s;
  Changed({TListChange::kAll});
}

void TItemList::SetOrder(TItemOrder order) {
  order_ = order;
  if (!sorted_) return;
  SortItems();
  ItemsReset();
  itemIndex_ = -1;
  Changed({TListChange::kAll});
}

int TItemList::Add(std::string item) {
  std::size_t index = items_.size();
  if (sorted_) {
    // The binary search relies on the items already being in this same order.
    index = static_cast<std::size_t>(
        std::upper_bound(items_.begin(), items_.end(), item, order_ ? order_ : ByteLess) -
        items_.begin());
  }
  Insert(static_cast<int>(index), std::move(item));
  return static_cast<int>(index);
}

void TItemList::Insert(int index, std::string item) {
  auto at = static_cast<std::size_t>(std::clamp(index, 0, Count()));
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  // The hook runs after the insertion, so items_.size() already counts the new item.
  ItemInserted(at);
  // Keeps the same item current: with index 2, an insertion at 2 makes it 3. An index of -1 stays,
  // as the row is at least 0.
  if (itemIndex_ >= static_cast<int>(at)) ++itemIndex_;
  // The text is read back from items_ because item has been moved from.
  Changed({.kind = TListChange::kInserted, .row = static_cast<int>(at), .text = items_[at]});
}

void TItemList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  ItemRemoved(static_cast<std::size_t>(index));
  if (itemIndex_ == index) itemIndex_ = -1;
  else if (itemIndex_ > index) --itemIndex_;
  Changed({.kind = TListChange::kRemoved, .row = index});
}

void TItemList::SetItem(int index, std::string item) {
  if (index < 0 || index >= Count()) return;
  if (items_[static_cast<std::size_t>(index)] == item) return;
  items_[static_cast<std::size_t>(index)] = std::move(item);
  Changed({.kind = TListChange::kReplaced, .row = index, .text = items_[static_cast<std::size_t>(index)]});
}

void TItemList::Clear() {
  items_.clear();
  ItemsReset();
  itemIndex_ = -1;
  Changed({TListChange::kAll});
}

void TItemList::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Sorted before ItemsReset and the recorded change, so both see the final rows.
  if (sorted_) SortItems();
  ItemsReset();
  itemIndex_ = -1;
  Changed({TListChange::kAll});
}

void TItemList::SetItemIndex(int i) {
  if (i < -1 || i >= Count()) i = -1;
  if (i == itemIndex_) return;
  const int old = itemIndex_;
  itemIndex_ = i;
  // One change carries both the newly selected row and the one that lost the selection. In a
  // multi-select list the flags stay as they are, so no row is named.
  if (SelectionIsItemIndex())
    Changed({.kind = TListChange::kSelection, .row = i, .selected = true, .otherRow = old, .otherSelected = false});
  else
    Changed({.kind = TListChange::kSelection});
}

void TListBox::ItemInserted(std::size_t at) {
  // Brings the flags to the count before the insertion, so that position at exists even if they
  // were shorter.
  selected_.resize(items_.size() - 1, 0);
  selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(at), 0);
}

void TListBox::ItemRemoved(std::size_t at) {
  if (at < selected_.size()) selected_.erase(selected_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool TListBox::Selected(int i) const {
  if (i < 0 || i >= Count()) return false;
  if (!multiSelect_) return i == itemIndex_;
  return static_cast<std::size_t>(i) < selected_.size() && selected_[static_cast<std::size_t>(i)] != 0;
}

void TListBox::SetSelected(int i, bool s) {
  if (i < 0 || i >= Count()) return;
  if (!multiSelect_) {
    if (s) SetItemIndex(i);
    else if (itemIndex_ == i) SetItemIndex(-1);
    return;
  }
  selected_.resize(items_.size(), 0);
  char v = s ? 1 : 0;
  if (selected_[static_cast<std::size_t>(i)] == v) return;
  selected_[static_cast<std::size_t>(i)] = v;
  Changed({.kind = TListChange::kSelection, .row = i, .selected = s});
}

int TListBox::SelCount() const {
  if (!multiSelect_) return itemIndex_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

void TNotebook::SetPage(int index) {
  // OnChange runs before the index moves, so an exception from it leaves the old page current.
  if (index == pageIndex_ || index < 0 || index >= static_cast<int>(pages_.size())) return;
  if (OnChange) OnChange();
  pageIndex_ = index;
  Touch();
}

}  // namespace zecon
