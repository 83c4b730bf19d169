// SPDX-License-Identifier: GPL-3.0-or-later
// Notebook page 1, "タイマー": the unit's timer schedule as a list, the
// buttons that read, thin and write it, and the easy setting that records
// presses on the operation page as timer lines.
#pragma once

#include "NotebookPage.h"

namespace zecon::gui {

class TimerPage : public NotebookPage {
  Q_OBJECT
 public:
  TimerPage(FormLink& link, QWidget* parent = nullptr, PageBuild when = PageBuild::kAtOnce);

 protected:
  void build(FormLink& link) override;
};

}  // namespace zecon::gui
