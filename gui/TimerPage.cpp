// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerPage.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Binders.h"
#include "Fonts.h"
#include "GroupFrame.h"
#include "ListBoxWidget.h"
#include "PageKit.h"
#include "QtText.h"
#include "form/shell/Menu.h"

namespace zecon::gui {

// Lays out the timer page and ties its widgets to the form's TimerPage members. The constructor
// hands the choice of when to build to buildIf(); build() then places each widget at fixed
// coordinates and binds it through the link. Button and menu handlers hold no timer logic of their
// own: they call the form's methods, which work on the form's state.
TimerPage::TimerPage(FormLink& link, QWidget* parent, PageBuild when) : NotebookPage(link, parent) {
  setObjectName(QStringLiteral("TimerPage"));
  // Called here and not in the base constructor, where a virtual call would not yet reach this
  // class's build().
  buildIf(when);
}

void TimerPage::build(FormLink& link) {
  // The closures below capture f by reference. That reaches the form itself, not this local name,
  // so they stay valid after build() returns for as long as the form lives.
  TZeControll& f = link.form;

  auto* label5 = Place<QLabel>(this, 8, 4, 65, 18);
  BindLabel(link, label5, f.TimerPage.Label5);

  // The list has a font of its own; it does not follow the window's.
  auto* listTimer = Place<ListBoxWidget>(this, 8, 24, 185, 241);
  listTimer->setFont(ToQFont(f.TimerPage.ListTimerFont));
  listTimer->setItemHeight(18);
  BindList(link, listTimer, f.TimerPage.ListTimer, [&f] { f.TimerPage.TimerInfoDisp(); });
  label5->setBuddy(listTimer);
  // A copy of the caption as it is at build time; a later change of the caption does not reach it.
  listTimer->setAccessibleName(ToQt(f.TimerPage.Label5.Caption()));
  // Its context menu (right click, the menu key): the form's commands on the list.
  listTimer->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const TMenuItem& item : TimerListMenu()) {
    auto* action = new QAction(ToQt(item.Caption), listTimer);
    action->setObjectName(QString::fromStdString(item.Name));
    // The name is copied into the handler, but the link is held by reference and must outlive the
    // list. Sync() comes after the command so that it sees what the command changed.
    connect(action, &QAction::triggered, listTimer, [&link, name = item.Name] {
      ClickMenuItem(link.form, name);
      link.Sync();
    });
    // With ActionsContextMenu, Qt makes the menu from the widget's own actions, in the order they
    // are added here.
    listTimer->addAction(action);
    // Disabled while it has nothing to act on; the list's items decide.
    link.Bind([&f] { return f.TimerPage.ListTimer.Revision(); },
              [action, &f, &item] { action->setEnabled(f.TimerPage.ListMenuItemEnabled(item)); });
  }

  auto* getSysTimer = Place<QPushButton>(this, 200, 24, 81, 25);
  // The handler belongs to the form's DevicePage and is told which button called it by the pointer
  // to this page's one.
  BindButton(link, getSysTimer, f.TimerPage.GetSysTimer, [&f] { f.DevicePage.GetSysClick(&f.TimerPage.GetSysTimer); });
  auto* timerDel = Place<QPushButton>(this, 200, 56, 81, 25);
  BindButton(link, timerDel, f.TimerPage.TimerDel, [&f] { f.TimerPage.TimerDelClick(); });
  auto* timerSend = Place<QPushButton>(this, 200, 88, 81, 25);
  BindButton(link, timerSend, f.TimerPage.TimerSend, [&f] { f.TimerPage.TimerSendClick(); });

  // The easy setting: day and start time, then presses on the operation page.
  auto* easy = Place<GroupFrame>(this, 288, 0, 193, 265);
  BindGroup(link, easy, f.TimerPage.GroupBox7);

  // Children of the group are placed from its corner, not the page's: x 8 in a group at 288 lies
  // at 296 on the page.
  auto* listWeek = Place<ListBoxWidget>(easy, 8, 24, 89, 121);
  // Unlike the other two lists, this one is bound without a callback to the form.
  BindList(link, listWeek, f.TimerPage.ListWeek);
  listWeek->setAccessibleName(ToQt(f.TimerPage.GroupBox7.Caption()));

  auto* label15 = Place<QLabel>(easy, 104, 24, 41, 18);
  BindLabel(link, label15, f.TimerPage.Label15);
  auto* timerTime = Place<QLineEdit>(easy, 104, 44, 57, 24);
  BindEdit(link, timerTime, f.TimerPage.TimerTime);
  label15->setBuddy(timerTime);
  timerTime->setAccessibleName(ToQt(f.TimerPage.Label15.Caption()));
  auto* easySetStart = Place<QPushButton>(easy, 104, 80, 81, 25);
  BindButton(link, easySetStart, f.TimerPage.EasySetStart, [&f] { f.TimerPage.EasySetStartClick(); });

  auto* label16 = Place<QLabel>(easy, 8, 152, 41, 18);
  BindLabel(link, label16, f.TimerPage.Label16);
  auto* listEasy = Place<ListBoxWidget>(easy, 8, 172, 177, 53);
  BindList(link, listEasy, f.TimerPage.ListEasy, [&f] { f.TimerPage.TimerInfoDisp2(); });
  label16->setBuddy(listEasy);
  listEasy->setAccessibleName(ToQt(f.TimerPage.Label16.Caption()));
  auto* easyAppend = Place<QPushButton>(easy, 104, 232, 81, 25);
  BindButton(link, easyAppend, f.TimerPage.EasyAppend, [&f] { f.TimerPage.EasyAppendClick(); });
}

}  // namespace zecon::gui
