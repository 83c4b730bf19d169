// Notebook page 3, "ZEKU-17": the unit's seven settings, each with its label
// and its "転送" button, the button that reads them from the unit, and the
// code comment group.
#pragma once

#include <QWidget>

namespace zecon::gui {

class FormLink;

class DevicePage : public QWidget {
  Q_OBJECT
 public:
  DevicePage(FormLink& link, QWidget* parent = nullptr);
};

}  // namespace zecon::gui
