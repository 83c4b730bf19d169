// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <cmath>
#include <optional>

namespace zecon::gui {
namespace {

// One of a style's icons, asked of the style on first use.
class LaterIcon : public QIconEngine {
 public:
  LaterIcon(QStyle* style, QStyle::StandardPixmap kind, const QWidget* widget)
      : style_(style), kind_(kind), widget_(widget) {}

  QIconEngine* clone() const override { return new LaterIcon(*this); }
  QString key() const override { return QStringLiteral("zecon-later-icon"); }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }

 private:
  const QIcon& icon() {
    // A style that has gone since (the application's style replaced) leaves no icon.
    if (!icon_) icon_.emplace(style_ ? style_->standardIcon(kind_, nullptr, widget_) : QIcon());
    return *icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap kind_;
  QPointer<const QWidget> widget_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon WindowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  const bool overflowButton = icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton;
  if (overflowButton && option == nullptr) return QIcon(new LaterIcon(baseStyle(), icon, widget));
  return QProxyStyle::standardIcon(icon, option, widget);
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  const QRect& rect = option->rect;
  // Bands cut the frame only where the widget's pixels are the device's
  // (no scale, whole-pixel moves): there every device row lies in exactly
  // one band, and the frame comes out as the style draws it in one go.
  const QTransform toDevice = painter->deviceTransform();
  const bool wholePixels = toDevice.type() <= QTransform::TxTranslate && toDevice.dx() == std::floor(toDevice.dx()) &&
                           toDevice.dy() == std::floor(toDevice.dy());
  if (element != PE_FrameTabWidget || rect.height() <= kBandRows || !wholePixels) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
    painter->save();
    painter->setClipRect(QRect(rect.left(), top, rect.width(), kBandRows),
                         painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->restore();
  }
}

void InstallWindowStyle() { QApplication::setStyle(new WindowStyle); }

}  // namespace zecon::gui
