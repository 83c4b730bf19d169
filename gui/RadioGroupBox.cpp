// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioGroupBox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <algorithm>

namespace zecon::gui {
namespace {

// An item answers a click anywhere in its row, as the old platform's radio
// items did, not only on its circle and its letters.
class RowRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

RadioGroupBox::RadioGroupBox(QWidget* parent) : GroupFrame(parent), group_(new QButtonGroup(this)) {
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT userPicked(id); });
  // A screen reader toggles an item without clicking it; that is a pick too.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) takeTabOnChecked();
    if (checked && !settingIndex_) Q_EMIT userPicked(id);
  });
}

void RadioGroupBox::takeTabOnChecked() {
  // Tab enters the group on its checked item (the first while none is), and
  // the arrows move the choice within it (Qt moves between the items of an
  // exclusive group whatever their focus policy): the others take no Tab.
  const int checked = std::max(0, itemIndex());
  for (int i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setFocusPolicy(i == checked ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroupBox::setItems(const QStringList& items) {
  if (items == items_) return;
  const int checked = itemIndex();
  qDeleteAll(buttons_);
  buttons_.clear();
  items_ = items;
  for (int i = 0; i < items_.size(); ++i) {
    auto* button = new RowRadioButton(items_[i], this);
    button->setObjectName(objectName() + QString::number(i));
    button->setToolTip(hint_);
    group_->addButton(button, i);
    buttons_.append(button);
  }
  setItemIndex(checked);
  // Placed before they are shown, so that none has to size itself first.
  arrange();
  for (QRadioButton* button : buttons_) button->show();
}

void RadioGroupBox::setItemIndex(int index) {
  const QScopedValueRollback<bool> setting(settingIndex_, true);
  if (index >= 0 && index < buttons_.size()) {
    buttons_[index]->setChecked(true);
    return;
  }
  // An exclusive group cannot uncheck its checked button directly.
  group_->setExclusive(false);
  for (QRadioButton* button : buttons_) button->setChecked(false);
  group_->setExclusive(true);
  takeTabOnChecked();
}

int RadioGroupBox::itemIndex() const { return group_->checkedId(); }

QRadioButton* RadioGroupBox::button(int index) const {
  return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void RadioGroupBox::setHint(const QString& hint) {
  hint_ = hint;
  setToolTip(hint);
  for (QRadioButton* button : buttons_) button->setToolTip(hint);
}

void RadioGroupBox::resizeEvent(QResizeEvent* event) {
  GroupFrame::resizeEvent(event);
  arrange();
}

void RadioGroupBox::changeEvent(QEvent* event) {
  GroupFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) arrange();
}

void RadioGroupBox::arrange() {
  if (buttons_.isEmpty()) return;
  // Below the caption the items share the height evenly, as on the old platform.
  const int top = fontMetrics().height();
  const int rows = static_cast<int>(buttons_.size());
  const int rowHeight = std::max(1, (height() - top - 4) / rows);
  // Narrow frames, so that an item of five full-width letters fits the
  // 113-pixel group of the data page at the design font.
  for (int i = 0; i < rows; ++i)
    buttons_[i]->setGeometry(4, top + i * rowHeight, width() - 6, rowHeight);
}

}  // namespace zecon::gui
