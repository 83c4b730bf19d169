// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's widget style with two changes that only concern speed: they
// keep the window's first paint from paying for work nobody sees. Every
// pixel stays the style's own.
#pragma once

#include <QProxyStyle>

namespace zecon::gui {

class WindowStyle : public QProxyStyle {
 public:
  // Over the application's default style (QProxyStyle's rule).
  WindowStyle() = default;
  // Over a given style, which it then owns.
  explicit WindowStyle(QStyle* base) : QProxyStyle(base) {}

  // The menu bar makes its overflow button at once, and the button's icon is
  // read from Qt's pictures on the spot; reading the first picture loads
  // every image-format plugin. The button shows only when the menu bar
  // overflows, which it does not at the design's width: the icon is asked of
  // the style when it is first drawn or measured.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

  // A tall frame line is cut into one span per row, and Qt's raster engine
  // hands fills of more than 96 spans to a pool of threads it starts on
  // first use, for a one-pixel line. The notebook's frame is drawn in bands
  // that stay below that.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

  // Rows of one band; the two lines of a band stay below the pool's threshold.
  static constexpr int kBandRows = 32;
};

// Makes WindowStyle, over the default style, the application's style.
void InstallWindowStyle();

}  // namespace zecon::gui
