// SPDX-License-Identifier: GPL-3.0-or-later
// The device page's setters and comment group and the timer page's easy
// setting in the real window: screen readers can name and tell apart every
// new control, the spin button steps the code by mouse and keyboard, and
// clicks reach their handlers.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QSet>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "SpinButton.h"
#include "support/FormFixture.h"
#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

using gui::MainWindow;

// Drives the controls of the device and timer pages as a user or a screen reader would, then
// checks the result in the widget, in the form's model behind it, or in both. Tests that click or
// type bring their page up with Show first, and Need finds each control by its object name. Input
// reaches the model through the window's own handlers, so a check on `form` also shows that the
// control is wired up. Steps within a test build on each other: the value one step leaves is the
// start of the next.
class DeviceTimerPagesTest : public WindowFixture {};

// All seven share the caption 転送 and the same accessible name, so only the description can tell
// them apart. The set drops duplicates: two buttons with the same description would leave 6
// entries.
TEST_F(DeviceTimerPagesTest, SevenTransferButtonsAreToldApartByTheirDescriptions) {
  Show(kPageDevice);
  const char* names[] = {"DateSet", "TimeSet", "TimeAdjSet", "PassWordSet", "AnsSecSet", "SendWaitSet", "RatioSet"};
  QSet<QString> descriptions;
  for (const char* name : names) {
    auto* button = Need<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("転送")) << name;
    EXPECT_EQ(button->accessibleName(), QStringLiteral("転送")) << name;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(a, nullptr);
    // Checked for each button, because the set alone would miss it: six different texts and one
    // empty one still make 7 entries.
    EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << name;
    descriptions.insert(a->text(QAccessible::Description));
  }
  EXPECT_EQ(descriptions.size(), 7);
  EXPECT_EQ(Need<QWidget>("DateSet")->toolTip(), QStringLiteral("日付をZEKU-17に設定します"));
}

TEST_F(DeviceTimerPagesTest, NewControlsHaveTheirLabelsCaptionsAsNames) {
  struct Named {
    const char* name;
    QString accessibleName;
  };
  // The code's field and its spin button share the name コード on purpose of this table; their roles,
  // not their names, set them apart.
  const Named named[] = {
      {"CmCode", QStringLiteral("コード")},       {"SpinButton1", QStringLiteral("コード")},
      {"CmId", QStringLiteral("種別")},           {"CmComment", QStringLiteral("コメント")},
      {"Button7", QStringLiteral("設定")},        {"TimerTime", QStringLiteral("時間")},
      {"ListEasy", QStringLiteral("内容")},       {"ListWeek", QStringLiteral("簡単設定")},
      {"EasySetStart", QStringLiteral("開始")},   {"EasyAppend", QStringLiteral("追加")},
      {"TimerDel", QStringLiteral("削除")},       {"TimerSend", QStringLiteral("転送")},
  };
  for (const Named& n : named) {
    QWidget* widget = Need<QWidget>(n.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->accessibleName(), n.accessibleName) << n.name;
  }
  EXPECT_EQ(Need<QWidget>("TimerTime")->toolTip(), QStringLiteral("タイマーの開始 時:分"));
  EXPECT_EQ(Need<QWidget>("TimerSend")->toolTip(), QStringLiteral("上書きで一覧の内容をZEKU-17に設定します"));
  EXPECT_EQ(Need<QLineEdit>("CmCode")->text(), QStringLiteral("0"));
  EXPECT_EQ(Need<QListWidget>("ListWeek")->count(), 19);
}

// The code runs from 0 to 99 and wraps at both ends. Starting at 0, Up gives 1, two Downs go
// through 0 to 99, and a click on the up half comes back to 0.
TEST_F(DeviceTimerPagesTest, SpinButtonStepsTheCodeByKeyAndByMouse) {
  Show(kPageDevice);
  auto* spin = Need<gui::SpinButton>("SpinButton1");
  auto* code = Need<QLineEdit>("CmCode");
  ASSERT_TRUE(spin && code);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(spin);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::SpinBox);

  spin->setFocus();
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(code->text(), QStringLiteral("1"));
  QTest::keyClick(spin, Qt::Key_Down);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(code->text(), QStringLiteral("99"));
  // The model has to follow a step at once; nothing here calls sync first.
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "99");

  // The two halves are not child widgets, so there is no button to look up by name. The style is
  // asked where it puts the up half, with both sub-controls and both step directions enabled, and
  // the click goes to the middle of that rectangle.
  QStyleOptionSpinBox option;
  option.initFrom(spin);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
  QTest::mouseClick(spin, Qt::LeftButton, {}, up.center());
  EXPECT_EQ(code->text(), QStringLiteral("0"));

  // Typed text is stepped from.
  code->clear();
  Type(code, QStringLiteral("41"));
  // The last step left 0, so a count kept apart from the field's text would give 1 here instead of
  // 42.
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(code->text(), QStringLiteral("42"));
}

TEST_F(DeviceTimerPagesTest, ScreenReaderStepsTheCodeAndPicksTheKind) {
  Show(kPageDevice);
  QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(Need<gui::SpinButton>("SpinButton1"));
  ASSERT_NE(spin, nullptr);
  QAccessibleValueInterface* value = spin->valueInterface();
  ASSERT_NE(value, nullptr);
  // Increase and decrease as a screen reader does them: the value plus or minus a step.
  value->setCurrentValue(value->currentValue().toInt() + value->minimumStepSize().toInt());
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "1");
  value->setCurrentValue(value->currentValue().toInt() - value->minimumStepSize().toInt());
  // The value is 0 by now, so this asks for -1, which has to arrive as 99 just as the Down key's
  // step does.
  value->setCurrentValue(value->currentValue().toInt() - value->minimumStepSize().toInt());
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "99");
  // Reading back gives the wrapped value, not the -1 that was asked for.
  EXPECT_EQ(value->currentValue().toInt(), 99);

  QAccessibleInterface* ram = QAccessible::queryAccessibleInterface(Need<QAbstractButton>("CmId1"));
  ASSERT_NE(ram, nullptr);
  ASSERT_NE(ram->actionInterface(), nullptr);
  ram->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(form->DevicePage.CmId.ItemIndex(), 1);
  // Showing the model's item is no pick of the user's.
  form->DevicePage.CmId.SetItemIndex(0);
  // sync carries the model's choice to the buttons. If the change of the checked button were taken
  // for a click, it could write an index back into the model.
  window->sync();
  EXPECT_EQ(form->DevicePage.CmId.ItemIndex(), 0);
}

TEST_F(DeviceTimerPagesTest, SettingACommentThroughTheWindow) {
  Show(kPageDevice);
  auto* code = Need<QLineEdit>("CmCode");
  auto* comment = Need<QLineEdit>("CmComment");
  code->clear();
  Type(code, QStringLiteral("5"));
  Need<QAbstractButton>("CmId1")->click();  // RAM
  Type(comment, QStringLiteral("照明のスイッチを入れる長いコメントの文字数を数える"));
  // The limit counts bytes, not characters: 25 characters are typed, and the 20 that stay take two
  // bytes each in Shift-JIS, which makes 40.
  EXPECT_EQ(comment->text(), QStringLiteral("照明のスイッチを入れる長いコメントの文字")) << "40 bytes";
  QTest::mouseClick(Need<QAbstractButton>("Button7"), Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("コメントを設定しました"));
  // The key is the code padded to two digits followed by the kind, so 5 and RAM give 05RAM. The
  // text is stored as Shift-JIS, hence the conversion before comparing.
  EXPECT_EQ(profile.GetPrivateProfileString("Comment", "05RAM", ""), Sjis("照明のスイッチを入れる長いコメントの文字"));
}

TEST_F(DeviceTimerPagesTest, EasySettingStartsFromTheTimerPage) {
  Show(kPageTimer);
  auto* time = Need<QLineEdit>("TimerTime");
  Type(time, QStringLiteral("07:30x"));
  // The sixth character, x, is refused while the first five stay.
  EXPECT_EQ(time->text(), QStringLiteral("07:30")) << "five characters";
  QTest::mouseClick(Need<QAbstractButton>("EasySetStart"), Qt::LeftButton);
  auto* notebook = window->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook1"));
  EXPECT_EQ(notebook->currentIndex(), kPageOperation);
  EXPECT_EQ(Status(), QStringLiteral("実行順に操作してタイマーに戻して下さい"));
  EXPECT_EQ(form->CodeEntryMode, 1);
}

// The day list is a single choice: neither Ctrl+click nor Ctrl+Space on the
// chosen day leaves the list without one (a timer line without a day would be
// sent as every day); clicking another day still moves the choice.
TEST_F(DeviceTimerPagesTest, TheDayListAlwaysKeepsOneDayChosen) {
  Show(kPageTimer);
  auto* week = Need<QListWidget>("ListWeek");
  // visualItemRect answers in the viewport's coordinates, so the clicks below go to
  // week->viewport() and not to the list itself.
  auto centre = [week](int row) { return week->visualItemRect(week->item(row)).center(); };
  QTest::mouseClick(week->viewport(), Qt::LeftButton, {}, centre(2));
  // Has to hold before going on: Ctrl+click would take the choice away only from a day already
  // chosen.
  ASSERT_EQ(form->TimerPage.ListWeek.ItemIndex(), 2);

  QTest::mouseClick(week->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 2) << "Ctrl+click";
  // The model's index and the list's selection are checked separately, since the index could stay
  // 2 while the list shows nothing chosen.
  EXPECT_EQ(week->selectedItems().size(), 1);
  // Keys go to the widget with the focus, and Ctrl+Space acts on the current item, still row 2
  // after the clicks.
  week->setFocus();
  QTest::keyClick(week, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 2) << "Ctrl+Space";
  EXPECT_EQ(week->selectedItems().size(), 1);

  QTest::mouseClick(week->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(4));
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 4);
  // The whole selection is compared, so day 4 must replace day 2 and not join it.
  EXPECT_EQ(week->selectedItems(), QList<QListWidgetItem*>{week->item(4)});
}

// A screen reader takes the choice away through the accessibility interface,
// which goes past the mouse and the keys: the list keeps its day all the same.
TEST_F(DeviceTimerPagesTest, TheDayListKeepsItsDayWhenAScreenReaderUnselectsIt) {
  Show(kPageTimer);
  auto* week = Need<QListWidget>("ListWeek");
  QTest::mouseClick(week->viewport(), Qt::LeftButton, {}, week->visualItemRect(week->item(3)).center());
  ASSERT_EQ(form->TimerPage.ListWeek.ItemIndex(), 3);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(week);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->tableInterface(), nullptr);
  // Changes the selection directly, with no mouse or key event that the list could filter out.
  list->tableInterface()->unselectRow(3);
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 3);
  EXPECT_EQ(week->selectedItems(), QList<QListWidgetItem*>{week->item(3)});
  // Choosing another day that way still works.
  list->tableInterface()->selectRow(5);
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 5);
}

}  // namespace
}  // namespace zecon::test
