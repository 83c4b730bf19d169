// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentPage.h"

#include "Binders.h"
#include "PageKit.h"
#include "RadioGroupBox.h"

namespace zecon::gui {

EnvironmentPage::EnvironmentPage(FormLink& link, QWidget* parent, PageBuild when) : NotebookPage(link, parent) {
  setObjectName(QStringLiteral("EnvironmentPage"));
  buildIf(when);
}

void EnvironmentPage::build(FormLink& link) {
  TZeControll& f = link.form;
  // Nothing happens when a choice changes; it counts where it is used.
  BindRadio(link, Place<RadioGroupBox>(this, 16, 8, 121, 153), f.PortNum);
  BindRadio(link, Place<RadioGroupBox>(this, 152, 8, 121, 73), f.Sound);
  BindRadio(link, Place<RadioGroupBox>(this, 152, 88, 121, 73), f.FirstSend);
  BindRadio(link, Place<RadioGroupBox>(this, 16, 176, 321, 81), f.FirstComment);
}

}  // namespace zecon::gui
