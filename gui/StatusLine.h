// SPDX-License-Identifier: GPL-3.0-or-later
// The status line MsgOut: a label that a screen reader finds as the window's
// status bar. Bound as any label is, its accessible name is its message, and
// each new message is announced (QAccessible::NameChanged).
#pragma once

#include <QLabel>

namespace zecon::gui {

class StatusLine : public QLabel {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent = nullptr);
};

}  // namespace zecon::gui
