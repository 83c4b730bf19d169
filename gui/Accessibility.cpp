// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>


namespace zecon::gui {
namespace {

// A combo box as a reader meets it: its name is what the label or the
// accessible name says, its value the text it shows. The popup list and,
// when it has one, the edit are its children, as in Qt's own.
class ComboAccessible : public QAccessibleWidget {
 public:
  explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return shownText();
    QString text = QAccessibleWidget::text(t);
    // Nothing names it: what it shows is the best a reader can have.
    if (t == QAccessible::Name && text.isEmpty()) text = shownText();
    return text;
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
      return;
    }
    if (combo()->isEditable()) {
      combo()->lineEdit()->setText(text);
    } else if (const int index = combo()->findText(text); index >= 0) {
      combo()->setCurrentIndex(index);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = combo()->view() && combo()->view()->isVisible();
    state.editable = combo()->isEditable();
    return state;
  }

  int childCount() const override { return combo()->isEditable() && combo()->lineEdit() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable()) return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == combo()->view()) return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
    return -1;
  }

  QAccessibleInterface* focusChild() const override {
    if (combo()->view() && combo()->view()->isVisible()) return child(0);
    return nullptr;
  }

  QStringList actionNames() const override {
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
  }

  void doAction(const QString& action) override {
    if (action != QAccessibleActionInterface::showMenuAction() && action != QAccessibleActionInterface::pressAction())
      return;
    if (combo()->view() && combo()->view()->isVisible())
      combo()->hidePopup();
    else
      combo()->showPopup();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
  QString shownText() const {
    return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
  }
};

QAccessibleInterface* Interface(const QString& className, QObject* object) {
  if (className == QLatin1String("QComboBox")) {
    if (auto* combo = qobject_cast<QComboBox*>(object)) return new ComboAccessible(combo);
  }
  // A plain widget is presented as a filler, which a reader passes over
  // without a word; one that is a window of its own (the help viewer) is
  // presented as a window. Asked first for the most derived class, so only a
  // class made straight on QWidget is taken, never one Qt knows better.
  if (auto* widget = qobject_cast<QWidget*>(object);
      widget && widget->isWindow() && object->metaObject()->className() == className &&
      object->metaObject()->superClass() == &QWidget::staticMetaObject)
    return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(&Interface), true);
  (void)installed;
}

}  // namespace zecon::gui
