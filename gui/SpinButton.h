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
 public:
  explicit SpinButton(QWidget* parent = nullptr);

  // The text of the edit it steps, shown to accessibility only.
  void setValueText(const QString& text);

  void stepBy(int steps) override;

 Q_SIGNALS:
  void steppedUp();
  void steppedDown();

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void resizeEvent(QResizeEvent* event) override;
};

// Shows the model (Visible, Enabled, Hint) and the text of `edit` as its
// value; the arrows run onUp and onDown through the link.
void BindSpinButton(FormLink& link, SpinButton* spin, const TControl& model, QLineEdit* edit,
                    Handler onUp, Handler onDown);

}  // namespace zecon::gui
