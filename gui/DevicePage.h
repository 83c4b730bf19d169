// SPDX-License-Identifier: GPL-3.0-or-later
// Notebook page 3, "ZEKU-17": the unit's seven settings, each with its label
// and its "転送" button, the button that reads them from the unit, and the
// code comment group.
#pragma once

#include "NotebookPage.h"

namespace zecon::gui {

class DevicePage : public NotebookPage {
  Q_OBJECT
 public:
  DevicePage(FormLink& link, QWidget* parent = nullptr, PageBuild when = PageBuild::kAtOnce);

 protected:
  void build(FormLink& link) override;
};

}  // namespace zecon::gui
