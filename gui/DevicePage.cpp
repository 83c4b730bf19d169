// SPDX-License-Identifier: GPL-3.0-or-later
#include "DevicePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Binders.h"
#include "GroupFrame.h"
#include "PageKit.h"
#include "QtText.h"
#include "RadioGroupBox.h"
#include "SpinButton.h"

namespace zecon::gui {
namespace {

// One row of the settings column: label, edit, an optional unit after it,
// and the button that sends the setting.
struct Row {
  // Pointers to members, so that one table can describe all the rows; build() applies them to the
  // form's own DevicePage object, which holds the models and the click handlers.
  TEdit TDevicePage::*edit;
  TButton TDevicePage::*send;
  void (TDevicePage::*onSend)();
  const char16_t* label;
  int editWidth;
  bool seconds;       // "秒" follows the edit
  // Null when the label needs no tooltip.
  const char16_t* labelHint;
};

// Rows start at 16 and follow every 32 pixels, so the seventh, index 6, stands at 16 + 6 * 32 =
// 208.
constexpr int kRowTop = 16;
constexpr int kRowStep = 32;
constexpr int kLabelX = 8;
constexpr int kEditX = 128;
// Must stay right of the widest edit and of the units: the date edit ends at 128 + 92 = 220, and
// the unit after a 44 pixel edit at 128 + 44 + 4 + 16 = 192.
constexpr int kSendX = 240;

}  // namespace

DevicePage::DevicePage(FormLink& link, QWidget* parent, PageBuild when) : NotebookPage(link, parent) {
  setObjectName(QStringLiteral("DevicePage"));
  // A virtual call made from this constructor reaches this class's build(); made from the base
  // class's constructor it would not.
  buildIf(when);
}

void DevicePage::build(FormLink& link) {
  // The click handlers below keep this reference after build() returns, so the form must outlive
  // the buttons.
  TZeControll& f = link.form;

  // Edit widths hold the longest value at 8 pixels a character.
  const Row rows[] = {
      {&TDevicePage::Zeku17Date, &TDevicePage::DateSet, &TDevicePage::DateSetClick, u"ZEKU-17の日付", 92,
       false, nullptr},
      {&TDevicePage::Zeku17Time, &TDevicePage::TimeSet, &TDevicePage::TimeSetClick, u"ZEKU-17の時刻", 76,
       false, nullptr},
      {&TDevicePage::TimeAdjS, &TDevicePage::TimeAdjSet, &TDevicePage::TimeAdjSetClick, u"時刻修正", 44,
       true, nullptr},
      {&TDevicePage::PassWord, &TDevicePage::PassWordSet, &TDevicePage::PassWordSetClick, u"パスワード",
       44, false, nullptr},
      {&TDevicePage::AnsSec, &TDevicePage::AnsSecSet, &TDevicePage::AnsSecSetClick, u"外線応答時間", 28,
       true, nullptr},
      {&TDevicePage::SendWait, &TDevicePage::SendWaitSet, &TDevicePage::SendWaitSetClick, u"送信Wait", 36,
       true, nullptr},
      {&TDevicePage::Ratio, &TDevicePage::RatioSet, &TDevicePage::RatioSetClick, u"出力比調整", 20, false,
       u"「データ・補正」を使用して普段は０にして下さい"},
  };
  int index = 0;
  for (const Row& row : rows) {
    const int y = kRowTop + kRowStep * index++;
    // Here DevicePage is the form's member, not this widget class.
    TEdit& model = f.DevicePage.*row.edit;
    const QString name = QString::fromStdString(model.Name());
    // An 18 pixel label set 3 pixels down is centred on the 24 pixel edit. Its width, 128 - 8 - 4
    // = 116, leaves a gap of 4 before the edit.
    QLabel* label = StaticLabel(this, name + QStringLiteral("Label"), QString::fromUtf16(row.label),
                                kLabelX, y + 3, kEditX - kLabelX - 4, 18);
    if (row.labelHint) label->setToolTip(QString::fromUtf16(row.labelHint));
    auto* edit = Place<QLineEdit>(this, kEditX, y, row.editWidth, 24);
    BindEdit(link, edit, model);
    Names(label, edit);
    if (row.seconds)
      StaticLabel(this, name + QStringLiteral("Unit"), QStringLiteral("秒"), kEditX + row.editWidth + 4,
                  y + 3, 16, 18);
    auto* send = Place<QPushButton>(this, kSendX, y, 49, 25);
    // The handler is copied into the lambda because the row table is local to build() and is gone
    // by the time of a click.
    BindButton(link, send, f.DevicePage.*row.send, [&f, handler = row.onSend] { (f.DevicePage.*handler)(); });
  }

  auto* getSys = Place<QPushButton>(this, 392, 16, 89, 25);
  BindButton(link, getSys, f.DevicePage.GetSys, [&f] { f.DevicePage.GetSysClick(&f.DevicePage.GetSys); });

  // The code comment group: a comment for a ROM or RAM code, kept in ZeCon.ini.
  auto* comments = Place<GroupFrame>(this, 296, 56, 185, 209);
  comments->setObjectName(QStringLiteral("GroupCodeComment"));
  comments->setTitle(QStringLiteral("コードコメント設定"));

  // Children of the group are placed from its corner, not the page's.
  auto* label14 = Place<QLabel>(comments, 8, 32, 44, 18);
  BindLabel(link, label14, f.DevicePage.Label14);
  auto* cmCode = Place<QLineEdit>(comments, 56, 28, 33, 24);
  BindEdit(link, cmCode, f.DevicePage.CmCode);
  label14->setBuddy(cmCode);
  // The caption is read once, here, and serves as the name of both the edit and its spin button.
  cmCode->setAccessibleName(ToQt(f.DevicePage.Label14.Caption()));
  // Starts at 56 + 33 = 89, flush with the edit's right edge and of the same height; moving or
  // widening the edit means moving this too.
  auto* spin = Place<SpinButton>(comments, 89, 28, 17, 24, 0, 99);
  BindSpinButton(link, spin, f.DevicePage.SpinButton1, cmCode, [&f] { f.DevicePage.CmCodeUp(); }, [&f] { f.DevicePage.CmCodeDown(); });
  spin->setAccessibleName(ToQt(f.DevicePage.Label14.Caption()));

  BindRadio(link, Place<RadioGroupBox>(comments, 112, 24, 65, 61), f.DevicePage.CmId);

  QLabel* commentLabel = StaticLabel(comments, QStringLiteral("CmCommentLabel"), QStringLiteral("コメント"),
                                     8, 96, 64, 18);
  auto* cmComment = Place<QLineEdit>(comments, 8, 116, 169, 24);
  BindEdit(link, cmComment, f.DevicePage.CmComment);
  Names(commentLabel, cmComment);

  auto* button7 = Place<QPushButton>(comments, 96, 156, 81, 25);
  BindButton(link, button7, f.DevicePage.Button7, [&f] { f.DevicePage.CmSetting(); });
}

}  // namespace zecon::gui
