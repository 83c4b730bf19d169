// SPDX-License-Identifier: GPL-3.0-or-later
// Toolkit-free control models: the state of each control that the handlers
// read and write. A model knows nothing of pixels or events; the view re-reads
// a model whenever its revision counter has moved.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zecon {

// Base of every model: the revision counter, visibility, enabling and hint.
class TControl {
 public:
  explicit TControl(std::string name = {}) : name_(std::move(name)) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  std::uint64_t Revision() const { return revision_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool v) { Assign(visible_, v); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { Assign(enabled_, v); }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string h) { Assign(hint_, std::move(h)); }

 protected:
  void Touch() { ++revision_; }
  template <typename T, typename U>
  void Assign(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    Touch();
  }

 private:
  std::string name_;
  std::uint64_t revision_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::string hint_;
};

// Label, panel, group box, button: a control with a caption.
class TCaptioned : public TControl {
 public:
  using TControl::TControl;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c) { Assign(caption_, std::move(c)); }

 private:
  std::string caption_;
};

using TLabel = TCaptioned;
using TPanel = TCaptioned;
using TGroupBox = TCaptioned;
using TButton = TCaptioned;

// An edit text with its maximum length, for edits and combo boxes. MaxLength
// counts bytes (0: no limit); the view enforces it on typing, a handler may
// set any text.
template <typename Base>
class TWithText : public Base {
 public:
  using Base::Base;
  const std::string& Text() const { return text_; }
  void SetText(std::string t) { this->Assign(text_, std::move(t)); }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { this->Assign(maxLength_, n); }

 private:
  std::string text_;
  int maxLength_ = 0;
};

// One-line edit.
using TEdit = TWithText<TControl>;

// One change of a list's items or selection, so that a view can apply just
// that row. Serials count these changes (not those of the list's other
// properties); a list keeps its last few, so a view that is a few changes
// behind applies them one by one and one further behind re-reads the list.
struct TListChange {
  enum Kind : std::uint8_t {
    kAll,        // any number of rows changed: re-read them all
    kInserted,   // row was inserted, with text (unselected)
    kRemoved,    // row was removed
    kReplaced,   // the text of row became text
    kSelection,  // row (and otherRow) became selected or not; -1: none (the item index moved)
  };
  Kind kind = kAll;
  std::uint64_t serial = 0;
  int row = -1;
  bool selected = false;
  int otherRow = -1;
  bool otherSelected = false;
  std::string text{};
};

// The order of a sorted list: true when a sorts before b.
using TItemOrder = bool (*)(const std::string& a, const std::string& b);

// List of byte-string items. A sorted list inserts in byte order (strcmp), or
// in the order it was given, after the items equal to the new one.
class TItemList : public TControl {
 public:
  using TControl::TControl;

  const std::vector<std::string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }

  bool Sorted() const { return sorted_; }
  // Switching sorting on sorts the present items, as list controls do.
  void SetSorted(bool s);
  // The order of a sorted list (byte order by default); the present items are
  // sorted by it when the list is sorted.
  void SetOrder(TItemOrder order);

  // Adds an item; returns its index.
  int Add(std::string item);
  void Insert(int index, std::string item);
  void Delete(int index);
  void SetItem(int index, std::string item);
  void Clear();
  void SetItems(std::vector<std::string> items);

  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);

  // The serial of the last change of items or selection (0: none yet).
  std::uint64_t ChangeSerial() const { return serial_; }
  // The change of that serial while it is one of the last kKeptChanges; null
  // for an older one.
  const TListChange* Change(std::uint64_t serial) const;
  static constexpr std::size_t kKeptChanges = 16;

 protected:
  // Hooks for state kept parallel to the items (a list box's selection).
  virtual void ItemInserted(std::size_t) {}
  virtual void ItemRemoved(std::size_t) {}
  virtual void ItemsReset() {}
  // Records a change of items or selection and raises the revision.
  void Changed(TListChange change);
  // True where the selection is the item index (not a multi-select list box).
  virtual bool SelectionIsItemIndex() const { return true; }

  std::vector<std::string> items_;
  bool sorted_ = false;
  int itemIndex_ = -1;

 private:
  void SortItems();

  TItemOrder order_ = nullptr;
  std::uint64_t serial_ = 0;
  std::array<TListChange, kKeptChanges> changes_{};
};

class TListBox : public TItemList {
 public:
  using TItemList::TItemList;
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool m) {
    if (m == multiSelect_) return;
    multiSelect_ = m;
    Changed({TListChange::kAll});
  }
  bool Selected(int i) const;
  void SetSelected(int i, bool s);
  int SelCount() const;

 private:
  void ItemInserted(std::size_t at) override;
  void ItemRemoved(std::size_t at) override;
  void ItemsReset() override { selected_.assign(items_.size(), 0); }
  bool SelectionIsItemIndex() const override { return !multiSelect_; }

  bool multiSelect_ = false;
  // Selection of a multi-select list, kept parallel to the items.
  std::vector<char> selected_;
};

// Combo box: a (sorted) item list plus an independent edit text.
using TComboBox = TWithText<TItemList>;

// Radio group: a caption, fixed items and the checked item.
class TRadioGroup : public TControl {
 public:
  using TControl::TControl;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c) { Assign(caption_, std::move(c)); }
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items) { Assign(items_, std::move(items)); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i) { Assign(itemIndex_, i); }

 private:
  std::string caption_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

// Tabbed notebook. SetPage raises OnChange while the old page is still current,
// and only when the page really changes, for clicks and handlers alike.
class TNotebook : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::string>& Pages() const { return pages_; }
  void SetPages(std::vector<std::string> pages) { Assign(pages_, std::move(pages)); }
  int PageIndex() const { return pageIndex_; }
  void SetPage(int index);
  std::function<void()> OnChange;

 private:
  std::vector<std::string> pages_;
  int pageIndex_ = 0;
};

// The periodic timer: only its settings; the view (or a test) produces the ticks.
class TTimer : public TControl {
 public:
  using TControl::TControl;
  int Interval() const { return interval_; }
  void SetInterval(int ms) { Assign(interval_, ms); }

 private:
  int interval_ = 1000;
};

// A font as the program stores it: name, size in points, or a pixel height
// where the window design gives one (Size is then 0). Style lives for one run.
struct TFont {
  std::string Name;
  int Size = 0;
  int Height = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TFont&) const = default;
};

class TFontHolder : public TControl {
 public:
  using TControl::TControl;
  const TFont& Font() const { return font_; }
  void SetFont(TFont f) { Assign(font_, std::move(f)); }

 private:
  TFont font_;
};

}  // namespace zecon
