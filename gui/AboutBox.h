// SPDX-License-Identifier: GPL-3.0-or-later
// AboutBox, the version information dialog: created hidden at start-up and
// shown modally by the About command.
#pragma once

#include <QDialog>

namespace zecon::gui {

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* ok_ = nullptr;
};

}  // namespace zecon::gui
