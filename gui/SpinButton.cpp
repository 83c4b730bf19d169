#include "SpinButton.h"

#include <QToolButton>

namespace zecon::gui {
namespace {

QToolButton* Arrow(QWidget* parent, Qt::ArrowType type, const QString& name, const QString& objectName) {
  auto* arrow = new QToolButton(parent);
  arrow->setObjectName(objectName);
  arrow->setArrowType(type);
  arrow->setAutoRepeat(true);
  arrow->setAccessibleName(name);
  arrow->setFocusPolicy(Qt::TabFocus);
  return arrow;
}

}  // namespace

SpinButton::SpinButton(const QString& upName, const QString& downName, QWidget* parent)
    : QWidget(parent),
      up_(Arrow(this, Qt::UpArrow, upName, QStringLiteral("Up"))),
      down_(Arrow(this, Qt::DownArrow, downName, QStringLiteral("Down"))) {
  connect(up_, &QToolButton::clicked, this, &SpinButton::upClicked);
  connect(down_, &QToolButton::clicked, this, &SpinButton::downClicked);
}

void SpinButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The upper half for the up arrow, the lower half for the down arrow.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

void BindSpin(FormLink& link, SpinButton* spin, const TControl& model, Handler onUp, Handler onDown) {
  spin->setObjectName(QString::fromStdString(model.Name()));
  spin->upArrow()->setObjectName(spin->objectName() + QStringLiteral("Up"));
  spin->downArrow()->setObjectName(spin->objectName() + QStringLiteral("Down"));
  link.Bind(model, [spin, &model] {
    ApplyCommon(spin, model);
    spin->upArrow()->setToolTip(spin->toolTip());
    spin->downArrow()->setToolTip(spin->toolTip());
  });
  auto forward = [&link](const Handler& handler) {
    return [&link, handler] {
      if (!link.Syncing()) link.Forward(handler);
    };
  };
  QObject::connect(spin, &SpinButton::upClicked, spin, forward(onUp));
  QObject::connect(spin, &SpinButton::downClicked, spin, forward(onDown));
}

}  // namespace zecon::gui
