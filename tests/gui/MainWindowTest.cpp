// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without a unit: every named control is a widget of that
// name that screen readers can name, edits keep their limits in CP932 bytes,
// the notebook follows clicks and handlers, and File > Exit runs PutParam.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

#include <fstream>
#include <sstream>

#include "HelpWindow.h"
#include "MainWindow.h"
#include "QtPlatform.h"
#include "support/FormFixture.h"
#include "support/PageMembers.h"
#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

using gui::MainWindow;

class MainWindowTest : public WindowFixture {};

TEST_F(MainWindowTest, NamedControlsAreWidgetsOfTheirNameWithAccessibleNames) {
  const char* buttons[] = {"Ch1", "Ch9", "Ch12", "TvVtr", "TvVideo", "TvChUp", "TvChDown", "TvPower",
                           "VolUp", "VolDown", "Mute", "VtrPower", "REW", "Play", "FF", "Rec", "Stop",
                           "Pause", "Ext1", "Ext6", "GetSys", "GetSysTimer"};
  for (const char* name : buttons) {
    QAbstractButton* button = Find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty()) << name;
  }
  EXPECT_EQ(Find<QAbstractButton>("TvVtr")->toolTip(), QStringLiteral("ボタンのモードを切替ます"));
  EXPECT_TRUE(Find<QAbstractButton>("Play")->text().isEmpty()) << "a picture button shows no caption";
  EXPECT_FALSE(Find<QAbstractButton>("Play")->icon().isNull());

  struct Named {
    const char* name;
    QString accessibleName;
  };
  const Named fields[] = {
      {"Zeku17Date", QStringLiteral("ZEKU-17の日付")}, {"Zeku17Time", QStringLiteral("ZEKU-17の時刻")},
      {"TimeAdjS", QStringLiteral("時刻修正")},         {"PassWord", QStringLiteral("パスワード")},
      {"AnsSec", QStringLiteral("外線応答時間")},       {"SendWait", QStringLiteral("送信Wait")},
      {"Ratio", QStringLiteral("出力比調整")},          {"Comment", QStringLiteral("ユーザ/CM")},
      {"MakerBox", QStringLiteral("メーカー")},         {"ListBox", QStringLiteral("一覧")},
      {"ListTimer", QStringLiteral("一覧")},            {"ComboTv", QString()},
      {"ComboVtr", QString()},                          {"ComboExt", QString()},
      {"SettingCode", QString()},
  };
  for (const Named& field : fields) {
    QWidget* widget = Find<QWidget>(field.name);
    ASSERT_NE(widget, nullptr) << field.name;
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << field.name;
    if (!field.accessibleName.isEmpty()) {
      EXPECT_EQ(widget->accessibleName(), field.accessibleName) << field.name;
    }
  }
  for (const char* name : {"PortNum", "Sound", "FirstSend", "FirstComment", "GroupTvVtr", "Volume",
                           "GroupExt", "Label5", "Total", "SettingData", "MsgOut", "TabbedNotebook1"})
    EXPECT_NE(Find<QWidget>(name), nullptr) << name;

  EXPECT_FALSE(Find<QWidget>("SettingCode")->isVisibleTo(window.get())) << "hidden at start";
  EXPECT_EQ(Find<QWidget>("TimeAdjS")->toolTip(), QStringLiteral("-9.9～+9.9"));
  EXPECT_EQ(Find<QWidget>("FirstSend")->toolTip(), QStringLiteral("複数登録されている時の優先順序"));
}

TEST_F(MainWindowTest, TypingStopsAtTheLimitInCp932Bytes) {
  struct Case {
    test::FormMember<TEdit> model;
    int page;
    QString typed;
    QString kept;
  };
  const Case cases[] = {
      // Two bytes a character, limit 10.
      {&TDataPage::Comment, kPageData, QStringLiteral("あいうえおか"), QStringLiteral("あいうえお")},
      // Full-width digits, limit 4.
      {&TDevicePage::PassWord, kPageDevice, QStringLiteral("１２３"), QStringLiteral("１２")},
      {&TDevicePage::Zeku17Date, kPageDevice, QStringLiteral("1996/05/12X"), QStringLiteral("1996/05/12")},
      {&TDevicePage::Ratio, kPageDevice, QStringLiteral("12"), QStringLiteral("1")},
      // Half-width katakana take one byte.
      {&TDevicePage::AnsSec, kPageDevice, QStringLiteral("1ｱ2"), QStringLiteral("1ｱ")},
      // A character CP932 cannot hold is refused, not kept as "?".
      {&TDevicePage::SendWait, kPageDevice, QStringLiteral("0한.5"), QStringLiteral("0.5")},
  };
  for (const Case& c : cases) {
    TEdit& model = c.model(*form);
    auto* edit = Find<QLineEdit>(model.Name().c_str());
    ASSERT_NE(edit, nullptr) << model.Name();
    form->TabbedNotebook1.SetPage(c.page);
    window->sync();
    Type(edit, c.typed);
    EXPECT_EQ(edit->text(), c.kept) << model.Name();
    EXPECT_EQ(model.Text(), Sjis(c.kept.toStdString())) << model.Name();
  }

  // The maker combo boxes hold ten bytes as well.
  form->TabbedNotebook1.SetPage(kPageOperation);
  window->sync();
  auto* comboTv = Find<QComboBox>("ComboTv");
  Type(comboTv->lineEdit(), QStringLiteral("ソニーソニーX"));
  EXPECT_EQ(form->OperationPage.ComboTv.Text(), Sjis("ソニーソニ"));
  EXPECT_EQ(comboTv->currentText(), QStringLiteral("ソニーソニ"));

  // A handler may set any text; the limit is on typing only.
  form->DevicePage.Zeku17Date.SetText("1996/05/12 and more");
  window->sync();
  EXPECT_EQ(Find<QLineEdit>("Zeku17Date")->text(), QStringLiteral("1996/05/12 and more"));
}

TEST_F(MainWindowTest, NotebookFollowsClicksAndHandlersAndExitRunsPutParam) {
  auto* notebook = Find<QTabWidget>("TabbedNotebook1");
  ASSERT_NE(notebook, nullptr);
  ASSERT_EQ(notebook->count(), 5);
  EXPECT_EQ(notebook->tabText(1), QStringLiteral("タイマー"));
  EXPECT_EQ(notebook->tabBar()->font().pixelSize(), 13);

  // A click on another tab goes through NotebookChange, which clears the line.
  form->WriteStatus(Sjis("前の表示"));
  window->sync();
  EXPECT_EQ(Status(), QStringLiteral("前の表示"));
  QTabBar* tabs = notebook->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageData).center());
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData);
  EXPECT_EQ(Status(), QString());

  // A handler's page change shows up after the next sync.
  form->TabbedNotebook1.SetPage(kPageEnvironment);
  window->sync();
  EXPECT_EQ(notebook->currentIndex(), kPageEnvironment);

  // A radio click reaches the model, and File > Exit writes it at once.
  auto* portNum = Find<QWidget>("PortNum");
  auto* com3 = portNum->findChild<QAbstractButton*>(QStringLiteral("PortNum2"));
  ASSERT_NE(com3, nullptr);
  QTest::mouseClick(com3, Qt::LeftButton);
  EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), 2);

  auto* exit = window->findChild<QAction*>(QStringLiteral("KX1"));
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->text(), QStringLiteral("終了(&X)"));
  exit->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->finished());
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 0), 3);
}

TEST_F(MainWindowTest, ListComboAndRadioChoicesReachTheModel) {
  const std::string file = dir.File("registry.txt");
  std::ofstream(file, std::ios::binary) << Sjis("ソニー USER 1 CODE 照明 10*\r\n"
                                                "ソニー USER 2 CODE エアコン 11*\r\n"
                                                "ソニー TV2 1 CODE None 01*\r\n");
  form->Dispatch([&] { form->ReadRegistry(file); });
  form->TabbedNotebook1.SetPage(kPageData);
  window->sync();

  // Clicks and Ctrl+clicks select lines of the multi-select list.
  auto* list = Find<QListWidget>("ListBox");
  ASSERT_EQ(list->count(), 3);
  auto rowCentre = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
  EXPECT_TRUE(form->DataPage.ListBox.Selected(0));
  EXPECT_FALSE(form->DataPage.ListBox.Selected(1));
  EXPECT_TRUE(form->DataPage.ListBox.Selected(2));
  EXPECT_EQ(form->DataPage.ListBox.ItemIndex(), 2);
  // And a handler's selection shows in the list.
  form->DataPage.ListBox.SetSelected(0, false);
  form->DataPage.ListBox.SetSelected(1, true);
  window->sync();
  EXPECT_FALSE(list->item(0)->isSelected());
  EXPECT_TRUE(list->item(1)->isSelected());

  // Typing a maker into ComboExt runs UserChange: the user buttons take that maker's comments.
  form->TabbedNotebook1.SetPage(kPageOperation);
  window->sync();
  auto* comboExt = Find<QComboBox>("ComboExt");
  ASSERT_GE(comboExt->count(), 1);
  Type(comboExt->lineEdit(), QStringLiteral("ソニー"));
  EXPECT_EQ(form->OperationPage.ComboExt.Text(), Sjis("ソニー"));
  EXPECT_EQ(Find<QAbstractButton>("Ext1")->text(), QStringLiteral("照明"));
  EXPECT_EQ(Find<QAbstractButton>("Ext2")->text(), QStringLiteral("エアコン"));
  EXPECT_EQ(Find<QAbstractButton>("Ext1")->accessibleName(), QStringLiteral("照明"));

  // Picking from a maker list takes the item's own bytes.
  auto* comboTv = Find<QComboBox>("ComboTv");
  const int sony = comboTv->findText(QStringLiteral("ソニー"));
  ASSERT_GE(sony, 0);
  comboTv->setFocus();
  Q_EMIT comboTv->activated(sony);
  EXPECT_EQ(form->OperationPage.ComboTv.Text(), Sjis("ソニー"));

  // A numbered button runs its press handler with itself as sender: the TV
  // channel pad has no entry for button 1 of this maker.
  QTest::mouseClick(Find<QAbstractButton>("Ch1"), Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("送信データが設定されていません"));
  QTest::mouseClick(Find<QAbstractButton>("TvVtr"), Qt::LeftButton);
  EXPECT_EQ(Find<QGroupBox>("GroupTvVtr")->title(), QStringLiteral("ＶＴＲ"));

  // A radio click of the user is the model's item index.
  form->TabbedNotebook1.SetPage(kPageEnvironment);
  window->sync();
  QTest::mouseClick(Find<QWidget>("Sound")->findChild<QAbstractButton*>(QStringLiteral("Sound1")),
                    Qt::LeftButton);
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 1);
}

TEST_F(MainWindowTest, AMakerListOpensWithTheModelsItemsAndAPickedOneIsTheText) {
  const std::string file = dir.File("registry.txt");
  std::ofstream(file, std::ios::binary) << Sjis("ソニー TV2 1 CODE None 01*\r\n");
  form->Dispatch([&] { form->ReadRegistry(file); });
  window->sync();
  auto* comboTv = Find<QComboBox>("ComboTv");
  ASSERT_NE(comboTv, nullptr);
  ASSERT_TRUE(comboTv->isEditable());
  // Typing is the model's alone: no completion of Qt's.
  EXPECT_EQ(comboTv->lineEdit()->completer(), nullptr);
  EXPECT_EQ(comboTv->completer(), nullptr);
  const int sony = comboTv->findText(QStringLiteral("ソニー"));
  ASSERT_GE(sony, 0);
  comboTv->showPopup();
  QAbstractItemView* list = comboTv->view();
  ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
  EXPECT_EQ(list->model()->rowCount(), form->OperationPage.ComboTv.Count());
  EXPECT_EQ(list->model()->index(sony, 0).data().toString(), QStringLiteral("ソニー"));
  // A click on the item in the open list.
  const QRect item = list->visualRect(list->model()->index(sony, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
  EXPECT_EQ(form->OperationPage.ComboTv.Text(), Sjis("ソニー"));
  EXPECT_EQ(comboTv->lineEdit()->text(), QStringLiteral("ソニー"));
}

TEST(QtPlatformPieces, FileFilterAndHelpPages) {
  GuiApp();
  struct Filter {
    QString given, expected;
  };
  const Filter filters[] = {
      {QStringLiteral("テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*"), QStringLiteral("テキスト (*.TXT *.txt);;すべて (*)")},
      {QStringLiteral("Registry|*.txt;*.REG"), QStringLiteral("Registry (*.txt *.REG *.reg)")},
      {QStringLiteral("odd|"), QStringLiteral("odd ()")},
      {QString(), QString()},
  };
  for (const Filter& f : filters) EXPECT_EQ(gui::QtFileFilter(f.given), f.expected) << f.given.toStdString();

  EXPECT_EQ(gui::HelpPage(1000), QUrl(QStringLiteral("qrc:/help/index.html")));
  for (int context : {1, 2, 3, 4}) {
    const QUrl page = gui::HelpPage(context);
    EXPECT_FALSE(page.isEmpty()) << context;
    EXPECT_TRUE(QFile::exists(QLatin1Char(':') + page.path())) << context;
  }
  EXPECT_TRUE(gui::HelpPage(0).isEmpty());
  EXPECT_TRUE(gui::HelpPage(5).isEmpty());
}

}  // namespace
}  // namespace zecon::test
