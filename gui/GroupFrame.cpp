// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupFrame.h"

#include <QPainter>
#include <QRegion>

namespace zecon::gui {

// Paints the etched frame in two offset passes with the caption's rectangle clipped out, then
// lifts the clip to draw the caption there.
void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const int top = metrics.height() / 2;
  const QRect frame = rect().adjusted(0, top, -1, -1);
  const QString caption = title();
  const QRect text(8, 0, caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 4, metrics.height());

  // Etched: a shadow line with a light line beside it, broken where the caption stands.
  const QPalette& pal = palette();
  if (!caption.isEmpty()) painter.setClipRegion(QRegion(rect()).subtracted(QRegion(text)));
  painter.setPen(pal.color(QPalette::Mid));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.setPen(pal.color(QPalette::Light));
  painter.drawRect(frame.adjusted(1, 1, 0, 0));
  if (caption.isEmpty()) return;
  painter.setClipping(false);
  painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

}  // namespace zecon::gui
