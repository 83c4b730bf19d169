// Notebook page 1, "タイマー": the unit's timer schedule as a list, and the
// button that reads it from the unit.
#pragma once

#include <QWidget>

namespace zecon::gui {

class FormLink;

class TimerPage : public QWidget {
  Q_OBJECT
 public:
  TimerPage(FormLink& link, QWidget* parent = nullptr);
};

}  // namespace zecon::gui
