// SPDX-License-Identifier: GPL-3.0-or-later
// A picture button: a push button that shows a two-state picture of its
// function instead of a caption, drawn from :/pictures/<name>.svg (normal)
// and <name>-disabled.svg (disabled); pressed, the button sinks as any does.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

namespace zecon::gui {

class PictureButton : public QPushButton {
  Q_OBJECT
 public:
  // `picture` names the pair of pictures; `description` is for accessibility.
  PictureButton(const QString& picture, const QString& description, QWidget* parent = nullptr);
};

// The picture :/pictures/<picture>.svg as an icon drawn when shown, with
// <disabled>.svg for the disabled state when given.
QIcon PictureIcon(const QString& picture, const QString& disabled = QString());

// An SVG picture drawn at a size (device pixels follow the screen); its ink
// (#1a1a1a) in the colour given, when one is.
QPixmap RenderPicture(const QString& resource, QSize size, qreal devicePixelRatio, const QColor& ink = QColor());

}  // namespace zecon::gui
