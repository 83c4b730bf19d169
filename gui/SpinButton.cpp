// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpinButton.h"

#include <QLineEdit>


namespace zecon::gui {

SpinButton::SpinButton(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setFrame(false);
  setAccelerated(false);
  // The value belongs to the edit beside it; nothing is typed here.
  lineEdit()->setReadOnly(true);
  lineEdit()->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::StrongFocus);
}

void SpinButton::setValueText(const QString& text) { lineEdit()->setText(text); }

void SpinButton::stepBy(int steps) {
  for (; steps > 0; --steps) Q_EMIT steppedUp();
  for (; steps < 0; ++steps) Q_EMIT steppedDown();
}

int SpinButton::value() const { return lineEdit()->text().toInt(); }

void SpinButton::setValue(int value) {
  const int current = this->value();
  if (value > current) stepBy(1);
  else if (value < current) stepBy(-1);
}

void SpinButton::resizeEvent(QResizeEvent* event) {
  QAbstractSpinBox::resizeEvent(event);
  // Only the arrows show: the edit field gets no width.
  lineEdit()->setGeometry(0, 0, 0, height());
}

void BindSpinButton(FormLink& link, SpinButton* spin, const TControl& model, QLineEdit* edit,
                    Handler onUp, Handler onDown) {
  spin->setObjectName(QString::fromStdString(model.Name()));
  link.Bind(model, [spin, &model] { ApplyCommon(spin, model); });
  // Typed or set by a handler, the edit's text is the value.
  spin->setValueText(edit->text());
  QObject::connect(edit, &QLineEdit::textChanged, spin, &SpinButton::setValueText);
  QObject::connect(spin, &SpinButton::steppedUp, spin, [&link, onUp] {
    if (!link.Syncing()) link.Forward(onUp);
  });
  QObject::connect(spin, &SpinButton::steppedDown, spin, [&link, onDown] {
    if (!link.Syncing()) link.Forward(onDown);
  });
}

}  // namespace zecon::gui
