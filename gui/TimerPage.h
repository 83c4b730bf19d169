// Notebook page 1, "タイマー": the unit's timer schedule as a list, the
// buttons that read, thin and write it, and the easy setting that records
// presses on the operation page as timer lines.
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
