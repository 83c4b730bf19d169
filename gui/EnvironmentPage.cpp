#include "EnvironmentPage.h"

#include "Binders.h"
#include "PageKit.h"
#include "RadioGroupBox.h"

namespace zecon::gui {

EnvironmentPage::EnvironmentPage(FormLink& link, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EnvironmentPage"));
  TZeControll& f = link.form;
  // Nothing happens when a choice changes; it counts where it is used.
  BindRadio(link, Place<RadioGroupBox>(this, 16, 8, 121, 153), f.PortNum);
  BindRadio(link, Place<RadioGroupBox>(this, 152, 8, 121, 73), f.Sound);
  BindRadio(link, Place<RadioGroupBox>(this, 152, 88, 121, 73), f.FirstSend);
  BindRadio(link, Place<RadioGroupBox>(this, 16, 176, 321, 81), f.FirstComment);
}

}  // namespace zecon::gui
