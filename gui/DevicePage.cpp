#include "DevicePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Binders.h"
#include "PageKit.h"

namespace zecon::gui {
namespace {

// One row of the settings column: label, edit and an optional unit after it.
struct Row {
  TEdit TZeControll::*edit;
  const char16_t* label;
  int editWidth;
  bool seconds;       // "秒" follows the edit
  const char16_t* labelHint;
};

constexpr int kRowTop = 16;
constexpr int kRowStep = 32;
constexpr int kLabelX = 8;
constexpr int kEditX = 128;

}  // namespace

DevicePage::DevicePage(FormLink& link, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DevicePage"));
  TZeControll& f = link.form;

  // Edit widths hold the longest value at 8 pixels a character.
  const Row rows[] = {
      {&TZeControll::Zeku17Date, u"ZEKU-17の日付", 92, false, nullptr},
      {&TZeControll::Zeku17Time, u"ZEKU-17の時刻", 76, false, nullptr},
      {&TZeControll::TimeAdjS, u"時刻修正", 44, true, nullptr},
      {&TZeControll::PassWord, u"パスワード", 44, false, nullptr},
      {&TZeControll::AnsSec, u"外線応答時間", 28, true, nullptr},
      {&TZeControll::SendWait, u"送信Wait", 36, true, nullptr},
      {&TZeControll::Ratio, u"出力比調整", 20, false,
       u"「データ・補正」を使用して普段は０にして下さい"},
  };
  int index = 0;
  for (const Row& row : rows) {
    const int y = kRowTop + kRowStep * index++;
    TEdit& model = f.*row.edit;
    const QString name = QString::fromStdString(model.Name());
    QLabel* label = StaticLabel(this, name + QStringLiteral("Label"), QString::fromUtf16(row.label),
                                kLabelX, y + 3, kEditX - kLabelX - 4, 18);
    if (row.labelHint) label->setToolTip(QString::fromUtf16(row.labelHint));
    auto* edit = Place<QLineEdit>(this, kEditX, y, row.editWidth, 24);
    BindEdit(link, edit, model);
    Names(label, edit);
    if (row.seconds)
      StaticLabel(this, name + QStringLiteral("Unit"), QStringLiteral("秒"), kEditX + row.editWidth + 4,
                  y + 3, 16, 18);
  }

  auto* getSys = Place<QPushButton>(this, 392, 16, 89, 25);
  BindButton(link, getSys, f.GetSys, [&f] { f.GetSysClick(&f.GetSys); });
}

}  // namespace zecon::gui
