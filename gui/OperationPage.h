// SPDX-License-Identifier: GPL-3.0-or-later
// Notebook page 0, "操作": the software remote control (TV, VTR, channel pad
// and user buttons) at the places of the window design.
#pragma once

#include <QWidget>

namespace zecon::gui {

class FormLink;

class OperationPage : public QWidget {
  Q_OBJECT
 public:
  OperationPage(FormLink& link, QWidget* parent = nullptr);
};

}  // namespace zecon::gui
