// Notebook page 4, "環境": the port, the error sound and the two priorities,
// four radio groups whose choices the settings file keeps.
#pragma once

#include <QWidget>

namespace zecon::gui {

class FormLink;

class EnvironmentPage : public QWidget {
  Q_OBJECT
 public:
  EnvironmentPage(FormLink& link, QWidget* parent = nullptr);
};

}  // namespace zecon::gui
