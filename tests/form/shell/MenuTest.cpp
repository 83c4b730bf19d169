// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar table and the shell's four commands: exit, font setting, help
// and the About box.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "form/shell/Menu.h"
#include "core/link/Commands.h"
#include "support/FormFixture.h"

namespace zecon {
namespace {

using test::U8;
using MenuTest = test::FormTest;

// The table is compared by position, so an item added to the menu needs its row at the same place
// here. Items name their heading by Name, not by index; a heading has an empty parent.
TEST(MainMenu, ItemsInOrderWithCaptionsParentsAndHandlers) {
  // accessKey is the letter after the & in the caption, and 0 for separators and recent files,
  // which have none. onClick is null for headings and separators.
  struct Expected {
    const char* name;
    const char* caption;
    char accessKey;
    const char* parent;
    TMenuItem::Handler onClick;
  } expected[] = {
      {"KF1", "ファイル(&F)", 'F', "", nullptr},
      {"KN1", "新規(&N)", 'N', "KF1", &TZeControll::KN1Click},
      {"KO1", "開く(&O)...", 'O', "KF1", &TZeControll::KO1Click},
      {"KS1", "上書き保存(&S)", 'S', "KF1", &TZeControll::KS1Click},
      {"KA1", "名前を付けて保存(&A)...", 'A', "KF1", &TZeControll::KA1Click},
      {"N2", "-", 0, "KF1", nullptr},
      // The recent files: their captions are the files' names, which the view shows.
      {"KR1", "", 0, "KF1", &TZeControll::KR1Click},
      {"KR2", "", 0, "KF1", &TZeControll::KR2Click},
      {"KR3", "", 0, "KF1", &TZeControll::KR3Click},
      {"KR4", "", 0, "KF1", &TZeControll::KR4Click},
      {"N3", "-", 0, "KF1", nullptr},
      {"KX1", "終了(&X)", 'X', "KF1", &TZeControll::KX1Click},
      {"KO2", "オプション(&O)", 'O', "", nullptr},
      {"KF2", "フォントの設定(&F)", 'F', "KO2", &TZeControll::KF2Click},
      {"KP1", "PCの時刻を読込(&P)", 'P', "KO2", &TZeControll::KP1Click},
      {"KP2", "PCの時刻を設定(&T)", 'T', "KO2", &TZeControll::KP2Click},
      {"KW1", "波形(&W)", 'W', "KO2", &TZeControll::KW1Click},
      {"KH1", "ヘルプ(&H)", 'H', "", nullptr},
      {"KH2", "ヘルプ(&H)", 'H', "KH1", &TZeControll::KH2Click},
      {"KA2", "バージョン情報(&A)...", 'A', "KH1", &TZeControll::KA2Click},
  };
  const auto& menu = MainMenu1();
  // This has to stop the test on a mismatch, since the loop below uses the menu's size to index
  // expected.
  ASSERT_EQ(menu.size(), std::size(expected));
  for (std::size_t i = 0; i < menu.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(menu[i].Name, e.name);
    EXPECT_EQ(U8(menu[i].Caption), e.caption) << e.name;
    EXPECT_EQ(menu[i].AccessKey, e.accessKey) << e.name;
    EXPECT_EQ(menu[i].Parent, e.parent) << e.name;
    EXPECT_TRUE(menu[i].OnClick == e.onClick) << e.name;
    EXPECT_EQ(menu[i].IsSeparator(), std::string(e.name) == "N2" || std::string(e.name) == "N3") << e.name;
    const std::string name = e.name;
    // KR1 to KR4 have the indexes 0 to 3, for example KR3: '3' - '1' = 2. The separator N3 has 0
    // like KR1, which ties it to the first recent file. The other items have -1.
    const int recent = name.size() == 3 && name.substr(0, 2) == "KR" ? name[2] - '1' : name == "N3" ? 0 : -1;
    EXPECT_EQ(menu[i].RecentIndex, recent) << e.name;
  }
  // The result points into the table itself and is not a copy; KF2 is its 14th row. An unknown
  // name gives null, which callers have to check for.
  EXPECT_EQ(FindMenuItem("KF2"), &menu[13]);
  EXPECT_EQ(FindMenuItem("K99"), nullptr);
}

TEST(MainMenu, FileCommandsHaveTheDesktopsShortcutsBesideTheirAccessKeys) {
  const std::pair<const char*, const char*> expected[] = {
      {"KN1", "Ctrl+N"}, {"KO1", "Ctrl+O"}, {"KS1", "Ctrl+S"}, {"KA1", "Ctrl+Shift+S"}, {"KX1", "Ctrl+Q"}};
  for (const auto& [name, shortcut] : expected) {
    const TMenuItem* item = FindMenuItem(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->Shortcut, shortcut) << name;
    EXPECT_NE(item->AccessKey, 0) << name;
  }
  // No other item takes a key of the window's; help shows F1, which the window takes.
  std::size_t withShortcut = 0;
  // An item counts only if it has a shortcut and the window does not take the key itself. KH2 with
  // its F1 therefore adds 0, and the sum must be the five file commands checked above.
  for (const TMenuItem& item : MainMenu1()) withShortcut += item.Shortcut.empty() || item.KeyTakenByWindow ? 0 : 1;
  EXPECT_EQ(withShortcut, std::size(expected));
  const TMenuItem* help = FindMenuItem("KH2");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Shortcut, "F1");
  EXPECT_TRUE(help->KeyTakenByWindow);
}

// These items run methods of the timer page, not of the form, yet they have the same item type as
// the menu bar.
TEST(TimerListMenu, ItemsWithCaptionsAndHandlers) {
  const auto& menu = TimerListMenu();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(U8(menu[0].Caption), "ファイルに保存(&S)...");
  EXPECT_TRUE(menu[0].OnClick == &TTimerPage::TimerFileSaveClick);
  EXPECT_EQ(U8(menu[1].Caption), "ファイルから読込(&L)...");
  EXPECT_TRUE(menu[1].OnClick == &TTimerPage::TimerFileLoadClick);
  EXPECT_EQ(U8(menu[2].Caption), "時間と曜日を変更(&C)");
  EXPECT_TRUE(menu[2].OnClick == &TTimerPage::TimerLineChangeClick);
  for (const TMenuItem& item : menu) {
    // The lookup by name covers this menu as well as the menu bar, so a name may not occur in
    // both.
    EXPECT_EQ(FindMenuItem(item.Name), &item);
    EXPECT_NE(item.AccessKey, 0) << item.Name;
  }
}

// ClickMenuItem returns false for an item without a handler, such as the heading KF1, and true
// once a handler has run. Exit only sets CloseRequested; the question about saving belongs to
// PutParam, as the next test shows.
TEST_F(MenuTest, ExitAsksTheViewToCloseAndWritesNothingItself) {
  EXPECT_FALSE(ClickMenuItem(*form, "KF1"));
  EXPECT_FALSE(form->CloseRequested);
  EXPECT_TRUE(ClickMenuItem(*form, "KX1"));
  EXPECT_TRUE(form->CloseRequested);
  EXPECT_FALSE(std::filesystem::exists(profile.Path()));
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(MenuTest, ExitDuringASessionEndsItBeforeTheSaveQuestion) {
  form->Engine.CommandText.Set("10*");
  ASSERT_EQ(form->Engine.StartSession(script::kSendCode), 0);
  // An entry and the modified flag together make PutParam ask whether to save. The session is
  // still running at that point.
  form->DataPage.ListBox.Add("SONY TV2 1 CODE Power 10*");
  form->RegistryModified = 1;
  platform.answers = {TMsgAnswer::No};
  // The window's tick goes on while the question is open.
  platform.whileBoxOpen = [&] { Tick(60); };
  // Taken before PutParam runs, to compare with what has been written after 60 ticks with the box
  // open. A session still alive then could send more or time out.
  const std::string sent = platform.port.written;
  form->Dispatch([&] { form->PutParam(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  // The session must be ended and the port closed once before the box opens. No beep and an empty
  // status line show that the end was not reported as a timeout.
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_FALSE(form->Timer.Enabled());
  EXPECT_EQ(platform.port.closeCount, 1);
  EXPECT_EQ(platform.port.written, sent) << "nothing more goes out";
  EXPECT_EQ(platform.beeps, 0);
  EXPECT_EQ(Status(), "");
}

// With no font queued in platform.fonts the dialog counts as cancelled. The font it was opened
// with is given by a pixel height of 13 and has no point size.
TEST_F(MenuTest, CancelledFontDialogChangesNothing) {
  const TFont before = form->Font.Font();
  ClickMenuItem(*form, "KF2");
  ASSERT_EQ(platform.fontRequests.size(), 1u);
  EXPECT_EQ(platform.fontRequests[0], (TFont{"System", 0, 13}));
  EXPECT_EQ(form->Font.Font(), before);
  EXPECT_FALSE(std::filesystem::exists(profile.Path()));
}

TEST_F(MenuTest, ChosenFontIsUsedAndItsNameAndPointSizeWritten) {
  // This font is given by point size, so the 10 is written as it is, without conversion from a
  // height.
  TFont bold{Sjis("ＭＳ ゴシック"), 10, 0, true};
  platform.fonts = {bold};
  ClickMenuItem(*form, "KF2");
  EXPECT_EQ(form->Font.Font(), bold);
  EXPECT_EQ(U8(profile.GetPrivateProfileString("Font", "name", "")), "ＭＳ ゴシック");
  EXPECT_EQ(profile.GetPrivateProfileString("Font", "Size", ""), "10");

  // The dialog opens with the font last chosen in it.
  ClickMenuItem(*form, "KF2");
  ASSERT_EQ(platform.fontRequests.size(), 2u);
  EXPECT_EQ(platform.fontRequests[1], bold);

  // The next start takes name and size, but not the style.
  form = std::make_unique<TZeControll>(platform, profile);
  form->Dispatch([&] { form->GetParam(); });
  EXPECT_EQ(form->Font.Font(), (TFont{bold.Name, 10, 0}));
}

// The font keys are written at once; when that fails, the failure is shown
// (the window has the font for this run all the same), never taken as done.
TEST_F(MenuTest, FontThatCannotBeStoredIsReported) {
  // Storing fails in two ways here: first the profile's path is a folder, then it is a file
  // without write permission.
  const TFont chosen{"Gothic", 11, 0};
  // A folder where the file should be, which no user can write as a file.
  std::filesystem::create_directory(profile.Path());
  platform.fonts = {chosen};
  ClickMenuItem(*form, "KF2");
  EXPECT_EQ(form->Font.Font(), chosen);
  ASSERT_EQ(platform.exceptions.size(), 1u);
  // The message names the path, so the user can see which file could not be written.
  EXPECT_NE(platform.exceptions[0].find(profile.Path()), std::string::npos);
  // The folder has to go before the second half can create a real file at the same path.
  std::filesystem::remove(profile.Path());

  if (::geteuid() == 0) return;  // root writes a read-only file
  platform.exceptions.clear();
  // The file must exist with a known size before it is made read-only. That the 9 is still there
  // at the end shows that the failed write left the old value whole.
  ASSERT_TRUE(profile.WritePrivateProfileString("Font", "Size", "9"));
  ASSERT_EQ(::chmod(profile.Path().c_str(), 0444), 0);
  platform.fonts = {chosen};
  ClickMenuItem(*form, "KF2");
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(profile.GetPrivateProfileString("Font", "Size", ""), "9");
}

// Points are three quarters of the pixel height, 72 to 96: 16 gives 12 and 20 gives 15. 13 gives
// 9.75 and is written as 10; 1 gives 0.75 and is written as 1, not as 0. The font in use keeps its
// pixel height.
TEST_F(MenuTest, FontGivenByPixelHeightIsWrittenInPoints) {
  struct Case {
    int height;
    const char* points;
  } cases[] = {{13, "10"}, {16, "12"}, {20, "15"}, {12, "9"}, {1, "1"}};
  for (const auto& c : cases) {
    platform.fonts = {TFont{"System", 0, c.height}};
    ClickMenuItem(*form, "KF2");
    EXPECT_EQ(form->Font.Font().Height, c.height);
    EXPECT_EQ(profile.GetPrivateProfileString("Font", "Size", ""), c.points) << c.height;
  }
}

// F1 opens the page's help from the start, not only once the help command
// has run; the operation page, which has no context, opens the contents.
TEST_F(MenuTest, PageHelpOpensThePagesContextFromTheStart) {
  // The page number itself is passed as the help context, so renumbering the kPage constants would
  // open the wrong topics.
  for (int page : {kPageTimer, kPageData, kPageDevice, kPageEnvironment}) {
    form->TabbedNotebook1.SetPage(page);
    form->PageHelp();
    EXPECT_EQ(platform.helpCalls.back(), (std::pair<std::string, int>{"ZECON.HLP", page}));
  }
  // PageHelp does not set HelpOpened; only the help command does, further down.
  EXPECT_FALSE(form->HelpOpened);
  form->TabbedNotebook1.SetPage(kPageOperation);
  form->PageHelp();
  EXPECT_EQ(platform.helpCalls.back(), (std::pair<std::string, int>{"ZECON.HLP", 1000}));
  // One call for each of the four pages and one for the operation page: no page help opens a
  // second topic.
  EXPECT_EQ(platform.helpCalls.size(), 5u);

  ClickMenuItem(*form, "KH2");
  EXPECT_TRUE(form->HelpOpened);
  EXPECT_EQ(platform.helpCalls.back(), (std::pair<std::string, int>{"ZECON.HLP", 1000}));
}

// The texts are static and need no open box. Those with Japanese characters are stored as
// Shift-JIS and go through U8 for the comparison; the version is plain ASCII and is compared
// directly.
TEST_F(MenuTest, AboutBoxOpensAnyNumberOfTimesWithTheSameTexts) {
  ClickMenuItem(*form, "KA2");
  ClickMenuItem(*form, "KA2");
  EXPECT_EQ(platform.aboutShown, 2);
  EXPECT_EQ(U8(TAboutBox::Caption()), "バージョン情報");
  EXPECT_EQ(U8(TAboutBox::ProductName()), "ZEKU-17学習リモコンコントローラー");
  EXPECT_EQ(TAboutBox::Version(), "ZeCon Version 2.21");
  EXPECT_EQ(U8(TAboutBox::License()), "ライセンス: GPL-3.0-or-later");
}

}  // namespace
}  // namespace zecon
