// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user expects of the window: the file commands' shortcuts in
// the menus, F1 and Escape, "完了" beside the status line after an action
// that is silent when it succeeds, and the timer list's context menu.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "MainWindow.h"
#include "QtText.h"
#include "SessionFeedback.h"
#include "gui/WindowFixture.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

// Sends keys and action triggers to the main window and reads the outcome from its widgets, from
// the form behind it, or from what the scripted platform recorded. Form handlers that a test calls
// directly go through the window's link. Serial sessions need no real time: a test supplies the
// port's incoming bytes and makes each timer tick itself.
class DesktopKeysTest : public WindowFixtureOn<ScriptedPlatform> {
 protected:
  // Qt runs a window's shortcuts only while that window is active, so the key presses in the tests
  // depend on this wait.
  DesktopKeysTest() {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
  }
  QAction* MenuAction(const char* name) const {
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
      if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
  }
  void Tick() { window->link().Forward([this] { form->TimerInt(); }); }
};

TEST_F(DesktopKeysTest, FileCommandsShowTheirShortcutsAndTheKeysRunThem) {
  const std::pair<const char*, QKeySequence> expected[] = {
      {"KN1", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"KO1", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"KS1", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"KA1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {"KX1", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
  for (const auto& [name, keys] : expected) {
    QAction* action = MenuAction(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->shortcut(), keys) << name;
    EXPECT_TRUE(action->text().contains(QLatin1Char('&'))) << name << ": the access key stays";
  }
  // The key goes to the window, not to the action. If two actions shared Ctrl+O, Qt would find it
  // ambiguous and run neither, so one request also shows that the key is unique.
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(platform.openRequests.size(), 1u) << "Ctrl+O opens the open dialog";
}

TEST_F(DesktopKeysTest, F1OpensThePagesHelpBeforeTheHelpCommandRan) {
  Show(kPageDevice);
  QTest::keyClick(window.get(), Qt::Key_F1);
  ASSERT_EQ(platform.helpCalls.size(), 1u);
  EXPECT_EQ(platform.helpCalls[0], (std::pair<std::string, int>{"ZECON.HLP", kPageDevice}));
}

TEST_F(DesktopKeysTest, EscapeOnTheOperationPageEndsCodeEntry) {
  form->TimerPage.TimerTime.SetText("07:30");
  Show(kPageTimer);
  window->link().Forward([this] { form->TimerPage.EasySetStartClick(); });
  ASSERT_EQ(form->CodeEntryMode, 1);
  ASSERT_FALSE(Status().isEmpty());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(form->CodeEntryMode, 0);
  EXPECT_EQ(Status(), QString());
}

// New and Open end both press modes as Escape does, and the prompt with
// them: a press after them sends, and the line must not ask for one.
TEST_F(DesktopKeysTest, NewAndOpenEndAPressModeAndItsPrompt) {
  const std::string registry = dir.File("other.txt");
  std::ofstream(registry, std::ios::binary) << Sjis("ソニー TV1 1 CODE 電源 10*\r\n");
  struct Case {
    const char* mode;
    Qt::Key key;
  };
  for (const Case c : {Case{"register", Qt::Key_N}, Case{"register", Qt::Key_O}, Case{"code entry", Qt::Key_N},
                       Case{"code entry", Qt::Key_O}}) {
    const std::string what = std::string(c.mode) + (c.key == Qt::Key_N ? " then Ctrl+N" : " then Ctrl+O");
    if (std::string(c.mode) == "register") {
      form->DataPage.SettingId.SetItemIndex(1);  // コード送信
      form->DataPage.SettingCode.SetText("10*");
      form->DataPage.MakerBox.SetText(Sjis("ソニー"));
      window->link().Forward([this] { form->DataPage.SettingClick(); });
      ASSERT_EQ(form->RegisterMode, 1) << what;
      ASSERT_EQ(Status(), QStringLiteral("登録するボタンを押して下さい")) << what;
    } else {
      form->TimerPage.TimerTime.SetText("07:30");
      window->link().Forward([this] { form->TimerPage.EasySetStartClick(); });
      ASSERT_EQ(form->CodeEntryMode, 1) << what;
      ASSERT_EQ(Status(), QStringLiteral("実行順に操作してタイマーに戻して下さい")) << what;
    }
    if (c.key == Qt::Key_O) platform.openFiles.push_back(registry);
    QTest::keyClick(window.get(), c.key, Qt::ControlModifier);
    EXPECT_EQ(form->RegisterMode, 0) << what;
    EXPECT_EQ(form->CodeEntryMode, 0) << what;
    EXPECT_EQ(Status(), QString()) << what;
  }
}

TEST_F(DesktopKeysTest, AGoodTimerFileClearsTheErrorABadOneLeft) {
  const std::string bad = dir.File("bad.txt"), good = dir.File("good.txt");
  std::ofstream(bad, std::ios::binary) << Sjis("07:30 10ROM 毎日\r\n08:00 11ROM 毎日\r\nこれは違う\r\n");
  std::ofstream(good, std::ios::binary) << Sjis("07:30 10ROM 毎日\r\n");
  Show(kPageTimer);
  auto* list = Need<QListWidget>("ListTimer");
  platform.openFiles.push_back(bad);
  list->findChild<QAction*>(QStringLiteral("KT2"))->trigger();
  ASSERT_TRUE(Status().startsWith(QStringLiteral("3行目"))) << Status().toStdString();
  platform.openFiles.push_back(good);
  list->findChild<QAction*>(QStringLiteral("KT2"))->trigger();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(Status(), QString());
}

// Tab enters a radio group on its checked item, from either side, and the
// arrows move the choice, as in every desktop toolkit: Space on the first
// item would otherwise change the setting.
TEST_F(DesktopKeysTest, TabEntersARadioGroupOnItsCheckedItemAndArrowsMoveTheChoice) {
  Show(kPageEnvironment);
  form->EnvironmentPage.PortNum.SetItemIndex(1);
  window->sync();
  auto tabTo = [this](QWidget* target, Qt::KeyboardModifiers modifiers) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != nullptr && !target->isAncestorOf(QApplication::focusWidget()); ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    return QApplication::focusWidget();
  };
  auto* ports = Need<QWidget>("PortNum");
  Need<QWidget>("TabbedNotebook1")->setFocus();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(tabTo(ports, Qt::NoModifier), Need<QWidget>("PortNum1")) << "COM2, the checked one";

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), Need<QWidget>("PortNum2"));
  EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), 2) << "the arrow moves the choice";

  // Out of the group and back from the other side.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_FALSE(ports->isAncestorOf(QApplication::focusWidget())) << "one Tab leaves the group";
  EXPECT_EQ(tabTo(ports, Qt::ShiftModifier), Need<QWidget>("PortNum2"));

  // A group with no item checked is entered on its first.
  form->EnvironmentPage.PortNum.SetItemIndex(-1);
  window->sync();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(tabTo(ports, Qt::ShiftModifier), Need<QWidget>("PortNum0"));
}

TEST_F(DesktopKeysTest, DoneShowsBesideTheStatusLineForAWhileAfterASetterEndedWell) {
  auto* done = Need<QLabel>("SessionDone");
  auto* doneTimer = Need<QTimer>("SessionDoneTimer");
  auto* status = Need<QLabel>("MsgOut");
  ASSERT_TRUE(done && doneTimer && status);
  EXPECT_TRUE(done->isHidden());
  EXPECT_EQ(done->parentWidget(), status);

  form->DevicePage.Ratio.SetText("4");
  window->link().Forward([this] { form->DevicePage.RatioSetClick(); });
  EXPECT_TRUE(done->isHidden()) << "not while the session runs";
  for (int i = 0; i < 60 && form->Timer.Enabled(); ++i) {
    platform.port.Arrive("A");
    Tick();
  }
  ASSERT_FALSE(form->Engine.SessionBusy());
  EXPECT_TRUE(done->isVisible());
  EXPECT_EQ(done->text(), QStringLiteral("完了"));
  EXPECT_EQ(status->text(), QString()) << "the status line stays as the form has it";
  EXPECT_TRUE(status->rect().contains(done->geometry()));
  EXPECT_TRUE(doneTimer->isActive());
  EXPECT_EQ(doneTimer->interval(), gui::SessionFeedback::kDoneShownMs);
  // The few seconds run out.
  QMetaObject::invokeMethod(doneTimer, "timeout");
  EXPECT_TRUE(done->isHidden());

  // A session that fails shows nothing.
  platform.port.incoming.clear();  // answers the first session left unread
  form->DevicePage.Ratio.SetText("4");
  window->link().Forward([this] { form->DevicePage.RatioSetClick(); });
  for (int i = 0; i < 200 && form->Timer.Enabled(); ++i) Tick();
  EXPECT_EQ(Status(), QStringLiteral("RS232C通信でタイムアウトが発生しました"));
  EXPECT_TRUE(done->isHidden());
}

TEST_F(DesktopKeysTest, TimerListsContextMenuChangesALineInPlace) {
  auto* list = Need<QListWidget>("ListTimer");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList captions;
  for (QAction* action : list->actions()) captions << action->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("ファイルに保存(&S)..."), QStringLiteral("ファイルから読込(&L)..."),
                                   QStringLiteral("時間と曜日を変更(&C)")}));

  form->TimerPage.ListTimer.Add(Sjis("07:30 10ROM 毎週日曜"));
  form->TimerPage.ListTimer.SetItemIndex(0);
  form->TimerPage.TimerTime.SetText("08:15");
  form->TimerPage.ListWeek.SetItemIndex(18);  // 毎日
  window->sync();
  list->findChild<QAction*>(QStringLiteral("KT3"))->trigger();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("08:15 10ROM 毎日"));
}

// The help item shows F1 beside it, while F1 itself still opens the help of
// the page shown: the two do not take the key from each other.
TEST_F(DesktopKeysTest, TheHelpItemShowsF1AndF1StillOpensThePagesHelp) {
  QAction* help = MenuAction("KH2");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
  Show(kPageEnvironment);
  QTest::keyClick(window.get(), Qt::Key_F1);
  ASSERT_EQ(platform.helpCalls.size(), 1u) << "F1 is not an ambiguous key";
  EXPECT_EQ(platform.helpCalls[0], (std::pair<std::string, int>{"ZECON.HLP", kPageEnvironment}));
  help->trigger();
  ASSERT_EQ(platform.helpCalls.size(), 2u);
  EXPECT_EQ(platform.helpCalls[1].second, 1000) << "the item opens the contents";
}

// The File menu lists the recent files between Save As and Exit, numbered
// as access keys, and a click opens one.
TEST_F(DesktopKeysTest, TheFileMenuListsTheRecentFilesAndAClickOpensOne) {
  const std::string a = dir.File("a&b.txt"), b = dir.File("b.txt");
  std::ofstream(a, std::ios::binary) << "A TV1 1 CODE None 01*\r\n";
  std::ofstream(b, std::ios::binary) << "B TV1 1 CODE None 02*\r\n";
  EXPECT_FALSE(MenuAction("KR1")->isVisible()) << "no list yet";
  EXPECT_FALSE(MenuAction("N3")->isVisible());
  form->RecentFiles = {a, b};
  window->sync();
  EXPECT_EQ(MenuAction("KR1")->text(), QStringLiteral("&1 ") + QString::fromStdString(dir.File("a&&b.txt")));
  EXPECT_EQ(MenuAction("KR2")->text(), QStringLiteral("&2 ") + QString::fromStdString(b));
  EXPECT_TRUE(MenuAction("KR2")->isVisible());
  EXPECT_FALSE(MenuAction("KR3")->isVisible());
  EXPECT_TRUE(MenuAction("N3")->isVisible());
  QList<QAction*> items = MenuAction("KF1")->menu()->actions();
  EXPECT_LT(items.indexOf(MenuAction("KA1")), items.indexOf(MenuAction("KR1")));
  EXPECT_LT(items.indexOf(MenuAction("KR4")), items.indexOf(MenuAction("KX1")));

  MenuAction("KR2")->trigger();
  EXPECT_EQ(form->OpenFileName, b);
  EXPECT_EQ(form->DataPage.ListBox.Items(), std::vector<std::string>{"B TV1 1 CODE None 02*"});
  EXPECT_EQ(MenuAction("KR1")->text(), QStringLiteral("&1 ") + QString::fromStdString(b)) << "now first";
}

// A registry file dropped on the window opens as Open opens it; what is no
// file is not taken.
TEST_F(DesktopKeysTest, AFileDroppedOnTheWindowOpens) {
  const std::string file = dir.File("dropped.txt");
  std::ofstream(file, std::ios::binary) << "D TV1 1 CODE None 04*\r\n";
  auto drag = [this](QMimeData& data) {
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    return drop.isAccepted();
  };
  QMimeData text;
  text.setText(QStringLiteral("D TV1 1 CODE None 04*"));
  EXPECT_FALSE(drag(text));
  QMimeData folder;
  folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.Path().string()))});
  EXPECT_FALSE(drag(folder));

  form->RegisterMode = 1;
  QMimeData files;
  files.setUrls({QUrl(QStringLiteral("https://example.org/x.txt")), QUrl::fromLocalFile(QString::fromStdString(file))});
  EXPECT_TRUE(drag(files));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->OpenFileName == file; }));
  EXPECT_EQ(form->DataPage.ListBox.Items(), std::vector<std::string>{"D TV1 1 CODE None 04*"});
  EXPECT_EQ(form->RegisterMode, 0) << "as Open ends the press modes";
  EXPECT_EQ(form->RecentFiles, std::vector<std::string>{file});
}

// The menu opens on an empty list too (a file can be loaded), with the change
// of a line greyed out there.
TEST_F(DesktopKeysTest, TimerListsMenuDisablesTheLineChangeOnAnEmptyList) {
  auto* list = Need<QListWidget>("ListTimer");
  ASSERT_NE(list, nullptr);
  auto enabled = [list] {
    QList<bool> out;
    for (QAction* action : list->actions()) out << action->isEnabled();
    return out;
  };
  EXPECT_EQ(enabled(), (QList<bool>{true, true, false}));

  form->TimerPage.ListTimer.Add(Sjis("07:30 10ROM 毎週日曜"));
  window->sync();
  EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
  // Emptied by the form (a load, a deletion, an information request): disabled again.
  form->TimerPage.ListTimer.Clear();
  window->sync();
  EXPECT_EQ(enabled(), (QList<bool>{true, true, false}));
}

}  // namespace
}  // namespace zecon::test
