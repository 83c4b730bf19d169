#include "TimerPage.h"

#include <QLabel>
#include <QPushButton>

#include "Binders.h"
#include "Fonts.h"
#include "ListBoxWidget.h"
#include "PageKit.h"
#include "QtText.h"

namespace zecon::gui {

TimerPage::TimerPage(FormLink& link, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TimerPage"));
  TZeControll& f = link.form;

  auto* label5 = Place<QLabel>(this, 8, 4, 65, 18);
  BindLabel(link, label5, f.Label5);

  // The list has a font of its own; it does not follow the window's.
  auto* listTimer = Place<ListBoxWidget>(this, 8, 24, 185, 241);
  listTimer->setFont(ToQFont(f.ListTimerFont));
  listTimer->setItemHeight(18);
  BindList(link, listTimer, f.ListTimer);
  label5->setBuddy(listTimer);
  listTimer->setAccessibleName(ToQt(f.Label5.Caption()));

  auto* getSysTimer = Place<QPushButton>(this, 200, 24, 81, 25);
  BindButton(link, getSysTimer, f.GetSysTimer, [&f] { f.GetSysClick(&f.GetSysTimer); });
}

}  // namespace zecon::gui
