// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListBoxWidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace zecon::gui {
namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(const ListBoxWidget* list, QObject* parent)
      : QStyledItemDelegate(parent), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (list_->itemHeight() > 0) size.setHeight(list_->lineHeight());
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

int ListBoxWidget::lineHeight() const {
  // The design's heights were those of a face whose line spacing was its
  // pixel size; the faces installed now need more for the same size.
  return std::max(itemHeight_, fontMetrics().lineSpacing());
}

void ListBoxWidget::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  // The lines are of uniform size, computed once: a new font needs them again.
  if (event->type() == QEvent::FontChange) doItemsLayout();
}

QItemSelectionModel::SelectionFlags ListBoxWidget::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // Qt lets Ctrl take the one chosen line of a single-choice list away; a
  // choice of day or kind without a chosen line means nothing to the form.
  if (selectionMode() == QAbstractItemView::SingleSelection && (command & QItemSelectionModel::Deselect))
    return QItemSelectionModel::NoUpdate;
  return command;
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  const bool wasSelected = currentItem() && currentItem()->isSelected();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before || (currentItem() && currentItem()->isSelected() != wasSelected))
    Q_EMIT userClicked();
}

}  // namespace zecon::gui
