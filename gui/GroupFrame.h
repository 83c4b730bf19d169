// SPDX-License-Identifier: GPL-3.0-or-later
// A group box drawn as the old platform drew one: an etched frame whose top
// line runs through the middle of the caption, so that the design's places
// (the first row at y 24) sit well inside it.
#pragma once

#include <QGroupBox>

namespace zecon::gui {

class GroupFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupFrame(QWidget* parent = nullptr) : QGroupBox(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zecon::gui
