// SPDX-License-Identifier: GPL-3.0-or-later
// A list box as the old platform had it: its click event comes on a mouse
// click and on every keyboard move of the current line, and its lines have a
// fixed height: the design's, or its font's line spacing where that is more.
// A single-choice list keeps its chosen line, as the old platform's did.
#pragma once

#include <QListWidget>

namespace zecon::gui {

class ListBoxWidget : public QListWidget {
  Q_OBJECT
 public:
  explicit ListBoxWidget(QWidget* parent = nullptr);

  // The design's line height; 0 for the style's natural one.
  void setItemHeight(int pixels);
  int itemHeight() const { return itemHeight_; }
  // The height a line is drawn at: never less than the font's line spacing,
  // or descenders and the "_" of a line would be cut.
  int lineHeight() const;

 Q_SIGNALS:
  // The user clicked a line or moved to one with the keyboard.
  void userClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  int itemHeight_ = 0;
};

}  // namespace zecon::gui
