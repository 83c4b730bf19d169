// SPDX-License-Identifier: GPL-3.0-or-later
// A list box as the old platform had it: its click event comes on a mouse
// click and on every keyboard move of the current line, and its lines have a
// fixed height.
#pragma once

#include <QListWidget>

namespace zecon::gui {

class ListBoxWidget : public QListWidget {
  Q_OBJECT
 public:
  explicit ListBoxWidget(QWidget* parent = nullptr);

  void setItemHeight(int pixels);
  int itemHeight() const { return itemHeight_; }

 Q_SIGNALS:
  // The user clicked a line or moved to one with the keyboard.
  void userClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int itemHeight_ = 0;
};

}  // namespace zecon::gui
