// SPDX-License-Identifier: GPL-3.0-or-later
// The data page in the window: its controls at their places with the names
// screen readers read, the correction arrows as a real up/down control, and
// the kind choice, the code box and a list click reaching their handlers.
#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "SpinButton.h"
#include "support/FormFixture.h"
#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

// Drives the data page of a real window, which the constructor brings to the front for each test.
// Widgets are found by object name and compared with the design or with the form behind them. Data
// crosses both ways: lines added to the form reach the widgets through window->sync(), while
// clicks and keys on the widgets are checked on the form too. The first two tests only read places
// and texts; the last two send input, with ArrowCentre giving the points to click on the spin
// button.
class DataPageViewTest : public WindowFixture {
 protected:
  DataPageViewTest() { Show(kPageData); }
};

TEST_F(DataPageViewTest, ControlsStandAtTheirPlacesWithNamesAndHints) {
  // Places are relative to the widget's parent, so DataPlot's {96, 14} counts from the corner of
  // GroupBox5. An empty accessibleName skips the name check, but an empty hint still demands that
  // the widget has no tooltip.
  struct Control {
    const char* name;
    QRect place;
    QString accessibleName;
    QString hint;
  };
  const Control controls[] = {
      {"GroupBox5", {328, 0, 153, 137}, {}, {}},
      {"Learn", {8, 24, 73, 25}, QStringLiteral("学習開始"), QStringLiteral("ZEKU-17を学習待ちにします")},
      {"DataRec", {8, 64, 73, 25}, QStringLiteral("ﾃﾞｰﾀ受信"), QStringLiteral("学習されているデータを受信します")},
      {"DataSend", {8, 104, 73, 25}, QStringLiteral("送信試験"), QStringLiteral("受信データの正常性を確認します")},
      {"Hosei", {96, 64, 33, 24}, QStringLiteral("補正"), QStringLiteral("データ修正により出力比を調整します")},
      {"HoseiUpDown", {128, 56, 17, 41}, {}, {}},
      {"HoseiSet", {96, 104, 49, 25}, QStringLiteral("適用"), QStringLiteral("補正値をデータに適用します")},
      {"DataPlot", {96, 14, 49, 24}, QStringLiteral("波形"), QStringLiteral("受信データの波形を表示します")},
      {"SettingId", {8, 16, 113, 81}, QStringLiteral("処理種別"), {}},
      {"Setting", {216, 104, 65, 25}, QStringLiteral("実行"), QStringLiteral("設定と送信ボタンを対応させます")},
      {"DelData", {392, 24, 41, 25}, QStringLiteral("削除"), QStringLiteral("一覧から削除します")},
      {"TransData", {392, 96, 41, 25}, QStringLiteral("転送"), QStringLiteral("選択データをZEKU-17に転送します")},
      {"TransNum", {440, 96, 25, 24}, QStringLiteral("転送先の番号"), QStringLiteral("転送先の番号")},
      {"SettingCode", {128, 56, 57, 24}, QStringLiteral("コード"), QStringLiteral("00* 等のコード")},
  };
  for (const Control& c : controls) {
    QWidget* widget = Find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->geometry(), c.place) << c.name;
    if (!c.accessibleName.isEmpty()) {
      // A button's caption is its name; the others carry one.
      auto* button = qobject_cast<QAbstractButton*>(widget);
      // An explicit accessible name wins over a button's caption. A widget that is no button and
      // has no name yields an empty string here and fails.
      EXPECT_EQ(button && widget->accessibleName().isEmpty() ? button->text() : widget->accessibleName(),
                c.accessibleName)
          << c.name;
    }
    EXPECT_EQ(widget->toolTip(), c.hint) << c.name;
  }
  EXPECT_EQ(Find<QGroupBox>("GroupBox5")->title(), QStringLiteral("学習"));
  EXPECT_EQ(Find<QLineEdit>("Hosei")->text(), QStringLiteral("0"));
  EXPECT_EQ(Find<QLabel>("SettingData")->text(), QStringLiteral("データ無"));
}

// The plot's button stands in the one corner of the learning group that no
// control of the design takes.
TEST_F(DataPageViewTest, ThePlotButtonOverlapsNoControlOfTheDesign) {
  auto* group = Find<QGroupBox>("GroupBox5");
  QWidget* button = Find<QWidget>("DataPlot");
  ASSERT_NE(button, nullptr);
  // The geometry checks below compare rectangles in the group's coordinates, which holds only
  // while the button is its direct child.
  EXPECT_EQ(button->parentWidget(), group);
  EXPECT_TRUE(group->rect().contains(button->geometry()));
  for (QWidget* w : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != button) {
      // Direct children share one coordinate system. The button covers y 14 to 37, so a control
      // starting at y 38 touches it without intersecting.
      EXPECT_FALSE(button->geometry().intersects(w->geometry())) << w->objectName().toStdString();
    }
  // Below the group's caption, whose line runs through the caption's middle.
  EXPECT_GE(button->y(), group->fontMetrics().height() / 2 + 2);
}

namespace {
// The centre of a spin button's up or down arrow, where a user clicks.
QPoint ArrowCentre(gui::SpinButton* spin, QStyle::SubControl arrow) {
  QStyleOptionSpinBox option;
  // initFrom copies only what widgets have in common, such as the rect and state; the fields of a
  // spin box are set by hand after it.
  option.initFrom(spin);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  // The style decides where the arrows lie, so no position is fixed here. The result is in the
  // widget's own coordinates, as mouseClick expects.
  return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, spin).center();
}
}  // namespace

TEST_F(DataPageViewTest, ArrowsStepTheCorrectionBox) {
  auto* spin = Find<gui::SpinButton>("HoseiUpDown");
  ASSERT_NE(spin, nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(spin);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::SpinBox);
  // The table of places leaves this control's name unchecked, so it is asked of the accessibility
  // interface here.
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("補正"));
  const QPoint up = ArrowCentre(spin, QStyle::SC_SpinBoxUp);
  const QPoint down = ArrowCentre(spin, QStyle::SC_SpinBoxDown);
  EXPECT_LT(up.y(), down.y());
  auto* hosei = Find<QLineEdit>("Hosei");
  // The box starts at 0, so nine clicks reach 9 and the last two must change nothing. One click
  // down then gives 8, which shows that the surplus clicks were not counted.
  for (int i = 0; i < 11; ++i) QTest::mouseClick(spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(hosei->text(), QStringLiteral("9"));
  QTest::mouseClick(spin, Qt::LeftButton, {}, down);
  EXPECT_EQ(hosei->text(), QStringLiteral("8"));
  EXPECT_EQ(form->DataPage.Hosei.Text(), "8");
  // An emptied box cannot be stepped: the conversion error says why.
  hosei->selectAll();
  // The box is emptied by a key, as a user would do it, so the form must follow without a sync.
  QTest::keyClick(hosei, Qt::Key_Backspace);
  EXPECT_EQ(form->DataPage.Hosei.Text(), "");
  QString shown;
  // The click below returns only after the message box is closed, so its closing is queued
  // beforehand and runs while the box is open. If no box is visible by then, shown stays empty and
  // the comparison fails.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        shown = box->text();
        box->done(QMessageBox::Ok);
      }
  });
  QTest::mouseClick(spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(shown, QStringLiteral("'' は整数ではありません"));
  EXPECT_EQ(hosei->text(), QString());
}

TEST_F(DataPageViewTest, KindCodeAndListClicksReachTheirHandlers) {
  form->DataPage.ListBox.Add("M TV2 1 CODE Power 10*");
  // A DATA line ends in the number that Store returned for the signal, not in the signal itself.
  form->DataPage.ListBox.Add("M TV2 2 DATA None " + std::to_string(form->Signals.Store("0A0BFF")));
  // The list widget needs its rows before the click on the second one further down.
  window->sync();

  auto* settingId = Find<QWidget>("SettingId");
  QTest::mouseClick(settingId->findChild<QAbstractButton*>(QStringLiteral("SettingId1")), Qt::LeftButton);
  // isVisibleTo asks whether the widget would show if the window did, so the answer depends on the
  // kind chosen and not on the window's own state.
  EXPECT_FALSE(Find<QWidget>("SettingData")->isVisibleTo(window.get()));
  auto* code = Find<QLineEdit>("SettingCode");
  EXPECT_TRUE(code->isVisibleTo(window.get()));
  // The code matches the first line added above, and the status line names that entry without its
  // number, kind and code.
  Type(code, QStringLiteral("10*"));
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("MsgOut"))->text(), QStringLiteral("M TV2 Power"));

  auto* list = Find<QListWidget>("ListBox");
  // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and not to
  // the list. Row 1 is the DATA line.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0A0BFF");
  EXPECT_EQ(Find<QLabel>("SettingData")->text(), QStringLiteral("データ有"));
  EXPECT_TRUE(Find<QWidget>("SettingData")->isVisibleTo(window.get()));
  EXPECT_FALSE(code->isVisibleTo(window.get()));
  auto* radio0 = settingId->findChild<QAbstractButton*>(QStringLiteral("SettingId0"));
  // Clicking a DATA line also moves the kind back from the second choice to the first, which is
  // why the code box is hidden again.
  EXPECT_TRUE(radio0->isChecked());
}

}  // namespace
}  // namespace zecon::test
