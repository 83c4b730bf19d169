// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignScale.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Fonts.h"
#include "ListBoxWidget.h"
#include "core/texts/Messages.h"

namespace zecon::gui {
namespace {

constexpr char kDesignRect[] = "zeconDesignRect";
constexpr char kScale[] = "zeconDesignScale";
constexpr char kDesignItemHeight[] = "zeconDesignItemHeight";

// The design's font: the stand-in face, 16 pixels high.
QFont DesignFont() { return ToQFont(TFont{"System", 0, 16}); }

// Text of the kinds the window shows: Latin, digits, kana and kanji, each on
// its own. A face's proportions differ from the design face's by kind (a
// proportional face's capitals are wider than half-width ones, its digits
// not), so the widest of them sets the scale; measured together, the narrow
// kinds would hide a wide one and cut the captions made of it ("MUTE").
const QStringList& SampleTexts() {
  static const QStringList texts{QStringLiteral("ZEKU-17"), QStringLiteral("TV/VIDEO"), QStringLiteral("MUTE"),
                                 QStringLiteral("0123456789"), QString::fromUtf8(Japanese(TMessage::DataPresentCaption)),
                                 QStringLiteral("件の日付")};
  return texts;
}

double ScaleOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant scale = w->property(kScale);
    if (scale.isValid()) return scale.toDouble();
  }
  return 1.0;
}

QRect Scaled(const QRect& rect, double scale) {
  if (scale == 1.0) return rect;
  // Edges, not sizes, are scaled, so that neighbours that met still meet.
  const int left = static_cast<int>(std::lround(rect.x() * scale));
  const int top = static_cast<int>(std::lround(rect.y() * scale));
  const int right = static_cast<int>(std::lround((rect.x() + rect.width()) * scale));
  const int bottom = static_cast<int>(std::lround((rect.y() + rect.height()) * scale));
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace

void SetDesignGeometry(QWidget* widget, const QRect& rect) {
  widget->setProperty(kDesignRect, rect);
  widget->setGeometry(Scaled(rect, ScaleOf(widget->parentWidget())));
}

double DesignScale(const QFont& font) {
  static const QFont design = DesignFont();
  if (font == design) return 1.0;
  static const QFontMetricsF designMetrics(design);
  static const double designHeight = designMetrics.height();
  const QFontMetricsF metrics(font);
  double scale = std::max(1.0, metrics.height() / designHeight);
  for (const QString& text : SampleTexts())
    scale = std::max(scale, metrics.horizontalAdvance(text) / designMetrics.horizontalAdvance(text));
  // Hundredths: a font a hair larger than the design's does not move everything by a pixel.
  return std::round(scale * 100.0) / 100.0;
}

QRect ScaledDesignGeometry(const QWidget* widget) {
  const QVariant rect = widget->property(kDesignRect);
  if (!rect.isValid()) return widget->geometry();
  return Scaled(rect.toRect(), ScaleOf(widget->parentWidget()));
}

namespace {

void Rescale(const QList<QWidget*>& widgets) {
  for (QWidget* widget : widgets) {
    if (widget->property(kDesignRect).isValid()) widget->setGeometry(ScaledDesignGeometry(widget));
    // A list's lines grow with its own font (the timer list keeps one of its own).
    if (auto* list = qobject_cast<ListBoxWidget*>(widget); list && list->itemHeight() > 0) {
      if (!list->property(kDesignItemHeight).isValid())
        list->setProperty(kDesignItemHeight, list->itemHeight());
      const int lines = static_cast<int>(
          std::lround(list->property(kDesignItemHeight).toInt() * DesignScale(list->font())));
      if (list->itemHeight() != lines) list->setItemHeight(lines);
    }
  }
  // Labels after every place is known: a label's room depends on its parent's size.
  for (QWidget* widget : widgets)
    if (auto* label = qobject_cast<QLabel*>(widget)) FitLabelToText(label);
}

}  // namespace

void ApplyDesignScale(QWidget* root, double scale) {
  root->setProperty(kScale, scale);
  Rescale(root->findChildren<QWidget*>());
}

void ApplyDesignScaleBelow(QWidget* root) {
  bool scaled = false;
  for (const QWidget* w = root; w && !scaled; w = w->parentWidget()) scaled = w->property(kScale).isValid();
  if (scaled) Rescale(root->findChildren<QWidget*>());
}

void FitLabelToText(QLabel* label) {
  QRect place = ScaledDesignGeometry(label);
  if (label->pixmap().isNull() && !label->wordWrap()) {
    const QFontMetrics metrics(label->font());
    // What the label draws around its text: frame, margins and indent.
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const QMargins margins = label->contentsMargins();
    // A text of several lines needs the room of its widest.
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    const int need = widest + margins.left() + margins.right() +
                     2 * label->margin() + indent;
    // The room is the parent's: its design place, or its size once it is laid out
    // (a notebook page that was never shown has no size of its own yet).
    const QWidget* parent = label->parentWidget();
    int room = need;
    if (parent && parent->property(kDesignRect).isValid())
      room = ScaledDesignGeometry(parent).width();
    else if (parent && parent->isVisible())
      room = parent->width();
    const int width = std::min(need, room);
    if (width > place.width()) {
      const Qt::Alignment align = label->alignment();
      int left = place.left();
      if (align & Qt::AlignHCenter)
        left = place.left() + (place.width() - width) / 2;
      else if (align & Qt::AlignRight)
        left = place.left() + place.width() - width;
      // Within the parent, so that nothing is cut on either side.
      if (room > width) left = std::clamp(left, 0, room - width);
      place = QRect(left, place.top(), width, place.height());
    }
  }
  if (label->geometry() != place) label->setGeometry(place);
}

}  // namespace zecon::gui
