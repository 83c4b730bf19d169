#include "DataPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "Binders.h"
#include "GroupFrame.h"
#include "ListBoxWidget.h"
#include "PageKit.h"

namespace zecon::gui {

DataPage::DataPage(FormLink& link, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DataPage"));
  TZeControll& f = link.form;

  // The setting group: what a new entry is made of.
  auto* setting = Place<GroupFrame>(this, 8, 0, 313, 137);
  setting->setObjectName(QStringLiteral("GroupBox2"));
  setting->setTitle(QStringLiteral("設定"));

  auto* settingData = Place<QLabel>(setting, 128, 32, 64, 18);
  BindLabel(link, settingData, f.SettingData);

  auto* settingCode = Place<QLineEdit>(setting, 128, 56, 57, 24);
  BindEdit(link, settingCode, f.SettingCode);
  settingCode->setAccessibleName(QStringLiteral("コード"));

  QLabel* label2 = StaticLabel(setting, QStringLiteral("Label2"), QStringLiteral("ユーザ/CM"), 216, 40, 72, 18);
  auto* comment = Place<QLineEdit>(setting, 216, 64, 89, 24);
  BindEdit(link, comment, f.Comment);
  Names(label2, comment);

  QLabel* label1 = StaticLabel(setting, QStringLiteral("Label1"), QStringLiteral("メーカー"), 8, 104, 64, 18);
  auto* makerBox = Place<QComboBox>(setting, 80, 104, 121, 24);
  BindCombo(link, makerBox, f.MakerBox);
  Names(label1, makerBox);

  // The list group: every entry line of the registry.
  auto* list = Place<GroupFrame>(this, 8, 136, 473, 129);
  list->setObjectName(QStringLiteral("GroupBox4"));
  list->setTitle(QStringLiteral("一覧"));

  auto* listBox = Place<ListBoxWidget>(list, 16, 24, 369, 97);
  listBox->setItemHeight(16);
  BindList(link, listBox, f.ListBox);
  listBox->setAccessibleName(list->title());

  auto* total = Place<QLabel>(list, 400, 64, 32, 18);
  total->setAlignment(Qt::AlignCenter);
  BindLabel(link, total, f.Total);
}

}  // namespace zecon::gui
