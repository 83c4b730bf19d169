// SPDX-License-Identifier: GPL-3.0-or-later
// A spin button as the old platform had it: only the up and down arrows,
// beside an edit of its own. It keeps no value; each step runs the up or the
// down handler, by mouse on an arrow or by the Up and Down keys. Screen
// readers see a spin box whose value is the text of the edit beside it.
#pragma once

#include <QAbstractSpinBox>

#include "Binders.h"

class QLineEdit;

namespace zecon::gui {

class SpinButton : public QAbstractSpinBox {
  Q_OBJECT
  // What accessibility reads and sets: the code in the edit beside it. Setting
  // a higher value steps up, a lower one steps down, so that a screen
  // reader's increase and decrease run the handlers as the arrows do.
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(int stepSize READ stepSize CONSTANT)
  Q_PROPERTY(int minimum READ minimum CONSTANT)
  Q_PROPERTY(int maximum READ maximum CONSTANT)

 public:
  // The range is what a screen reader is told the value can take.
  explicit SpinButton(int minimum, int maximum, QWidget* parent = nullptr);

  // The text of the edit it steps, shown to accessibility only.
  void setValueText(const QString& text);

  void stepBy(int steps) override;

  int value() const;
  void setValue(int value);
  int stepSize() const { return 1; }
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }

 Q_SIGNALS:
  void steppedUp();
  void steppedDown();

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void resizeEvent(QResizeEvent* event) override;

 private:
  int minimum_;
  int maximum_;
};

// Shows the model (Visible, Enabled, Hint) and the text of `edit` as its
// value; the arrows run onUp and onDown through the link.
void BindSpinButton(FormLink& link, SpinButton* spin, const TControl& model, QLineEdit* edit,
                    Handler onUp, Handler onDown);

}  // namespace zecon::gui
