// SPDX-License-Identifier: GPL-3.0-or-later
// A radio group as the old platform drew it: a captioned frame whose items
// share its height evenly, one column, exactly one checked (or none).
#pragma once

#include "GroupFrame.h"
#include <QStringList>
#include <QVector>

class QButtonGroup;
class QRadioButton;

namespace zecon::gui {

class RadioGroupBox : public GroupFrame {
  Q_OBJECT
 public:
  explicit RadioGroupBox(QWidget* parent = nullptr);

  void setItems(const QStringList& items);
  QStringList items() const { return items_; }
  // -1 checks none.
  void setItemIndex(int index);
  int itemIndex() const;
  QRadioButton* button(int index) const;
  void setHint(const QString& hint);

 Q_SIGNALS:
  // The user checked another item.
  void userPicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void arrange();
  void takeTabOnChecked();

  QStringList items_;
  QVector<QRadioButton*> buttons_;
  QButtonGroup* group_;
  QString hint_;
  bool settingIndex_ = false;  // the view shows the model's item, no user pick
};

}  // namespace zecon::gui
