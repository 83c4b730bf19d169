// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for building a notebook page at the pixel places of the
// window design: a widget of a kind, at x, y with width and height (which
// grow with the window's font, DesignScale.h).
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "DesignScale.h"

namespace zecon::gui {

template <typename W, typename... Args>
W* Place(QWidget* parent, int x, int y, int w, int h, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  SetDesignGeometry(widget, QRect(x, y, w, h));
  return widget;
}

// A label of the design that no handler changes.
inline QLabel* StaticLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                           int w, int h) {
  auto* label = Place<QLabel>(parent, x, y, w, h);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// A label that names an edit, list or combo box: the control's accessible name.
inline void Names(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  control->setAccessibleName(label->text());
}

}  // namespace zecon::gui
