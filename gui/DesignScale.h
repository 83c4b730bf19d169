// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pixel places are those of the design, drawn for a font 16
// pixels high. Every widget placed at a design rectangle keeps it, and when
// the window's font grows, one pass over the widgets moves and sizes them in
// proportion, so that captions keep the room they had. A smaller font keeps
// the design's places. Labels whose text outgrows their place widen around
// their alignment (a centred count stays centred).
#pragma once

#include <QFont>
#include <QRect>

class QLabel;
class QWidget;

namespace zecon::gui {

// Places the widget at a rectangle of the design and remembers it.
void SetDesignGeometry(QWidget* widget, const QRect& rect);

// The factor for a font: 1 at the design font and below, else how much wider
// and taller its text is than the design font's.
double DesignScale(const QFont& font);

// Moves and sizes every widget below root that has a design rectangle to
// that rectangle times the scale; root remembers the scale for later fits.
void ApplyDesignScale(QWidget* root, double scale);

// Does for the widgets below root, built after the last ApplyDesignScale of
// an ancestor, what that pass did for the others; nothing when none ran.
void ApplyDesignScaleBelow(QWidget* root);

// The design rectangle times the scale in effect; the widget's geometry when
// it was not placed by design.
QRect ScaledDesignGeometry(const QWidget* widget);

// Widens a label whose text does not fit its scaled place, within its parent.
void FitLabelToText(QLabel* label);

}  // namespace zecon::gui
