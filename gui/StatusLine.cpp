// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace zecon::gui {
namespace {

// A screen reader's "read the status bar" looks for the role, not for a
// label at the window's foot: the line is a status bar named by its message.
QAccessibleInterface* StatusLineAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String(StatusLine::staticMetaObject.className()) && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
  return nullptr;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(StatusLineAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace zecon::gui
