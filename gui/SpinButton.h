// A spin button as the old platform had it: an up and a down arrow stacked in
// one narrow control beside an edit, each arrow a button of its own that
// repeats while held. The control owns no value; the arrows only report.
#pragma once

#include <QWidget>

#include "Binders.h"

class QToolButton;

namespace zecon::gui {

class SpinButton : public QWidget {
  Q_OBJECT
 public:
  // The arrows' accessible names, since they show no caption.
  SpinButton(const QString& upName, const QString& downName, QWidget* parent = nullptr);

  QToolButton* upArrow() const { return up_; }
  QToolButton* downArrow() const { return down_; }

 Q_SIGNALS:
  void upClicked();
  void downClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

// Binds a spin button to its model (Visible, Enabled, Hint) and its two events.
void BindSpin(FormLink& link, SpinButton* spin, const TControl& model, Handler onUp, Handler onDown);

}  // namespace zecon::gui
