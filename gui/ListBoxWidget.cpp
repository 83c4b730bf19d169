// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListBoxWidget.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace zecon::gui {
namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(const ListBoxWidget* list, QObject* parent)
      : QStyledItemDelegate(parent), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (list_->itemHeight() > 0) size.setHeight(list_->itemHeight());
    return size;
  }

 private:
  const ListBoxWidget* list_;
};

}  // namespace

ListBoxWidget::ListBoxWidget(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new FixedHeightDelegate(this, this));
  setUniformItemSizes(true);
  connect(this, &QAbstractItemView::clicked, this, [this] { Q_EMIT userClicked(); });
}

void ListBoxWidget::setItemHeight(int pixels) {
  itemHeight_ = pixels;
  doItemsLayout();
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  const bool wasSelected = currentItem() && currentItem()->isSelected();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before || (currentItem() && currentItem()->isSelected() != wasSelected))
    Q_EMIT userClicked();
}

}  // namespace zecon::gui
