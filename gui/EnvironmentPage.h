// SPDX-License-Identifier: GPL-3.0-or-later
// Notebook page 4, "環境": the port, the error sound and the two priorities,
// four radio groups whose choices the settings file keeps.
#pragma once

#include "NotebookPage.h"

namespace zecon::gui {

class EnvironmentPage : public NotebookPage {
  Q_OBJECT
 public:
  EnvironmentPage(FormLink& link, QWidget* parent = nullptr, PageBuild when = PageBuild::kAtOnce);

 protected:
  void build(FormLink& link) override;
};

}  // namespace zecon::gui
