// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Binders.h"
#include "GroupFrame.h"
#include "ListBoxWidget.h"
#include "PageKit.h"
#include "RadioGroupBox.h"
#include "SpinButton.h"
#include "core/texts/Messages.h"

namespace zecon::gui {
namespace {

// Places one push button on a group and ties it to its model. A click that arrives while the link
// is syncing is dropped, so showing the model cannot run the handler.
QPushButton* Button(FormLink& link, QWidget* parent, const TButton& model, Handler onClick, int x, int y,
                    int w, int h) {
  auto* button = Place<QPushButton>(parent, x, y, w, h);
  BindButton(link, button, model, std::move(onClick));
  return button;
}

}  // namespace

// buildIf() is called here and not from the base class's constructor, because build() is virtual
// and this class's override can only be reached once the base part is complete.
DataPage::DataPage(FormLink& link, QWidget* parent, PageBuild when) : NotebookPage(link, parent) {
  setObjectName(QStringLiteral("DataPage"));
  buildIf(when);
}

void DataPage::build(FormLink& link) {
  // The handlers below capture this reference and run long after build() has returned. They refer
  // to the form itself, not to a local, so the form behind the link has to outlive the page's
  // widgets.
  TZeControll& f = link.form;

  // The setting group: what a new entry is made of.
  auto* setting = Place<GroupFrame>(this, 8, 0, 313, 137);
  setting->setObjectName(QStringLiteral("GroupBox2"));
  setting->setTitle(QStringLiteral("設定"));

  auto* settingId = Place<RadioGroupBox>(setting, 8, 16, 113, 81);
  // IdChange() runs only when the pick differs from the model's ItemIndex, and after the model has
  // taken the new index.
  BindRadio(link, settingId, f.DataPage.SettingId, [&f] { f.DataPage.IdChange(); });

  auto* settingData = Place<QLabel>(setting, 128, 32, 64, 18);
  BindLabel(link, settingData, f.DataPage.SettingData);

  auto* settingCode = Place<QLineEdit>(setting, 128, 56, 57, 24);
  BindEdit(link, settingCode, f.DataPage.SettingCode, [&f] { f.DataPage.SettingCodeHint(); });
  // BindEdit sets no accessible name, and no label on the page names this edit.
  settingCode->setAccessibleName(QStringLiteral("コード"));

  QLabel* label2 = StaticLabel(setting, QStringLiteral("Label2"), QStringLiteral("ユーザ/CM"), 216, 40, 72, 18);
  auto* comment = Place<QLineEdit>(setting, 216, 64, 89, 24);
  // Without a handler, as with the maker, correction and transfer boxes below, accepted input
  // still reaches the model and is forwarded; there is just no event to run after it.
  BindEdit(link, comment, f.DataPage.Comment);
  Names(label2, comment);

  QLabel* label1 = StaticLabel(setting, QStringLiteral("Label1"), QString::fromUtf8(Japanese(TMessage::MakerLabel)), 8, 104, 64, 18);
  auto* makerBox = Place<QComboBox>(setting, 80, 104, 121, 24);
  BindCombo(link, makerBox, f.DataPage.MakerBox);
  Names(label1, makerBox);

  Button(link, setting, f.DataPage.Setting, [&f] { f.DataPage.SettingClick(); }, 216, 104, 65, 25);

  // The learning group: learning, receiving, the test send and the correction.
  auto* learning = Place<GroupFrame>(this, 328, 0, 153, 137);
  learning->setObjectName(QStringLiteral("GroupBox5"));
  learning->setTitle(QStringLiteral("学習"));

  Button(link, learning, f.DataPage.Learn, [&f] { f.DataPage.LearnClick(); }, 8, 24, 73, 25);
  Button(link, learning, f.DataPage.DataRec, [&f] { f.DataPage.DataRecClick(); }, 8, 64, 73, 25);
  Button(link, learning, f.DataPage.DataSend, [&f] { f.DataPage.DataSendClick(); }, 8, 104, 73, 25);

  QLabel* label12 = StaticLabel(learning, QStringLiteral("Label12"), QStringLiteral("補正"), 96, 40, 32, 18);
  auto* hosei = Place<QLineEdit>(learning, 96, 64, 33, 24);
  BindEdit(link, hosei, f.DataPage.Hosei);
  Names(label12, hosei);

  auto* upDown = Place<SpinButton>(learning, 128, 56, 17, 41, -9, 9);
  BindSpinButton(link, upDown, f.DataPage.HoseiUpDown, hosei, [&f] { f.DataPage.HoseiUpClick(); }, [&f] { f.DataPage.HoseiDownClick(); });
  // The arrows belong to the box the label names.
  upDown->setAccessibleName(label12->text());

  Button(link, learning, f.DataPage.HoseiSet, [&f] { f.DataPage.HoseiSetClick(); }, 96, 104, 49, 25);
  // The plot of the working signal, in the one corner of the group that no
  // control of the design takes.
  Button(link, learning, f.DataPage.DataPlot, [&f] { f.DataPage.DataPlotClick(); }, 96, 14, 49, 24);

  // The list group: every entry line of the registry.
  auto* list = Place<GroupFrame>(this, 8, 136, 473, 129);
  list->setObjectName(QStringLiteral("GroupBox4"));
  list->setTitle(QStringLiteral("一覧"));

  auto* listBox = Place<ListBoxWidget>(list, 16, 24, 369, 97);
  // The line height at design scale. Rescaling records the first height it finds and multiplies
  // that from then on, so it is set before any scaling: 16 at a scale of 1.25 gives 20.
  listBox->setItemHeight(16);
  // DataDisp() runs on a user click, once the selection and current row are in the model. A
  // selection that changes without a click updates the model only.
  BindList(link, listBox, f.DataPage.ListBox, [&f] { f.DataPage.DataDisp(); });
  // Read back from the group, so it has to follow setTitle() above.
  listBox->setAccessibleName(list->title());

  Button(link, list, f.DataPage.DelData, [&f] { f.DataPage.DelDataClick(); }, 392, 24, 41, 25);

  auto* total = Place<QLabel>(list, 400, 64, 32, 18);
  // FitLabelToText() widens a label according to its alignment, so a long count grows to both
  // sides: one needing 40 at design scale starts at 400 + (32 - 40) / 2 = 396.
  total->setAlignment(Qt::AlignCenter);
  BindLabel(link, total, f.DataPage.Total);

  Button(link, list, f.DataPage.TransData, [&f] { f.DataPage.TransDataClick(); }, 392, 96, 41, 25);
  auto* transNum = Place<QLineEdit>(list, 440, 96, 25, 24);
  BindEdit(link, transNum, f.DataPage.TransNum);
  // No label names it; its hint says what it is.
  transNum->setAccessibleName(QString::fromUtf8(Japanese(TMessage::TransferMemoryName)));
}

}  // namespace zecon::gui
