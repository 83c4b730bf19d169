#include "PictureButton.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures live in the static library's resources, which the linker
// keeps only when someone asks for them.
static void InitPictureResources() { Q_INIT_RESOURCE(zecon); }

namespace zecon::gui {
namespace {
// Every picture is drawn for this size; the buttons are 33 or 41 by 25.
constexpr QSize kPictureSize(24, 16);
}

QPixmap RenderPicture(const QString& resource, QSize size, qreal devicePixelRatio) {
  static const bool initialised = (InitPictureResources(), true);
  (void)initialised;
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  if (renderer.isValid()) {
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

PictureButton::PictureButton(const QString& picture, const QString& description, QWidget* parent)
    : QPushButton(parent) {
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QIcon icon;
  icon.addPixmap(RenderPicture(QStringLiteral(":/pictures/%1.svg").arg(picture), kPictureSize, ratio),
                 QIcon::Normal);
  icon.addPixmap(RenderPicture(QStringLiteral(":/pictures/%1-disabled.svg").arg(picture),
                               kPictureSize, ratio),
                 QIcon::Disabled);
  setIcon(icon);
  setIconSize(kPictureSize);
  setAccessibleName(description);
  setFocusPolicy(Qt::StrongFocus);
}

}  // namespace zecon::gui
