// SPDX-License-Identifier: GPL-3.0-or-later
// Notebook page 2, "データ": the setting group (kind, received-signal
// indicator, code, comment, maker), the learning group (learning, receiving,
// test send, correction) and the list of registry entries with delete and
// transfer.
#pragma once

#include "NotebookPage.h"

namespace zecon::gui {

class DataPage : public NotebookPage {
  Q_OBJECT
 public:
  DataPage(FormLink& link, QWidget* parent = nullptr, PageBuild when = PageBuild::kAtOnce);

 protected:
  void build(FormLink& link) override;
};

}  // namespace zecon::gui
