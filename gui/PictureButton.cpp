// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureButton.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

// The pictures live in the static library's resources, which the linker
// keeps only when someone asks for them.
static void InitPictureResources() { Q_INIT_RESOURCE(zecon); }

namespace zecon::gui {
namespace {

void EnsurePictureResources() {
  static const bool initialised = (InitPictureResources(), true);
  (void)initialised;
}

// Every picture is drawn for this size; the buttons are 33 or 41 by 25.
constexpr QSize kPictureSize(24, 16);
// The pictures' ink as drawn, which the palette's button text replaces.
constexpr char kInk[] = "#1a1a1a";
}

namespace {

// Draws a picture the first time it is asked for at a size and state,
// rather than every picture and state up front: the disabled pictures and
// the window's icon are mostly never shown.
class PictureEngine : public QIconEngine {
 public:
  PictureEngine(QString normal, QString disabled)
      : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

  QIconEngine* clone() const override { return new PictureEngine(*this); }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    const bool disabled = mode == QIcon::Disabled && !disabled_.isEmpty();
    const QString& resource = disabled ? disabled_ : normal_;
    // The ink follows the palette, so that a dark one does not swallow it.
    const QColor ink = disabled ? QColor() : QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    const QString key = QStringLiteral("zecon-picture:%1:%2x%3@%4:%5")
                            .arg(resource)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(scale)
                            .arg(ink.isValid() ? ink.name(QColor::HexArgb) : QString());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
      pixmap = RenderPicture(resource, size, scale, ink);
      QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

 private:
  QString normal_, disabled_;
};

}  // namespace

QIcon PictureIcon(const QString& picture, const QString& disabled) {
  const auto resource = [](const QString& name) { return QStringLiteral(":/pictures/%1.svg").arg(name); };
  return QIcon(new PictureEngine(resource(picture), disabled.isEmpty() ? QString() : resource(disabled)));
}

QPixmap RenderPicture(const QString& resource, QSize size, qreal devicePixelRatio, const QColor& ink) {
  EnsurePictureResources();
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QFile file(resource);
  QByteArray picture = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  if (ink.isValid()) picture.replace(kInk, ink.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(picture);
  if (renderer.isValid()) {
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

PictureButton::PictureButton(const QString& picture, const QString& description, QWidget* parent)
    : QPushButton(parent) {
  setIcon(PictureIcon(picture, picture + QStringLiteral("-disabled")));
  setIconSize(kPictureSize);
  setAccessibleName(description);
  setFocusPolicy(Qt::StrongFocus);
}

}  // namespace zecon::gui
