// SPDX-License-Identifier: GPL-3.0-or-later
// GetParam and PutParam on a whole form: what a start takes from ZeCon.ini,
// what an exit writes back, and the save question for a changed registry.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FormFixture.h"
#include "support/Files.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;
using test::U8;

using test::ReadBytes;
using test::WriteBytes;

const char* const kRegistryLine = "SONY TV2 1 CODE Power 10*";

class SettingsTest : public test::FormTest {
 protected:
  void Settings(const std::string& text) { WriteBytes(profile.Path(), text); }
  void Start() { form->Dispatch([&] { form->GetParam(); }); }
  void Exit() { form->Dispatch([&] { form->PutParam(); }); }
  // A registry file with one CODE entry.
  std::string RegistryFile(const std::string& name = "registry.txt") {
    std::string file = dir.File(name);
    WriteBytes(file, std::string(kRegistryLine) + "\r\n");
    return file;
  }
  void ChangeRegistry() {
    form->DataPage.ListBox.Add(kRegistryLine);
    form->RegistryModified = 1;
  }
};

TEST_F(SettingsTest, FirstStartWithoutSettingsFile) {
  Start();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstComment.ItemIndex(), 0);
  EXPECT_EQ(form->Font.Font().Name, "System");
  EXPECT_EQ(form->Font.Font().Size, 14);
  EXPECT_EQ(form->Font.Font().Height, 0);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
  EXPECT_EQ(form->OpenFileName, "*.txt");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(form->OperationPage.ComboTv.Text(), "");
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 0);
  EXPECT_EQ(U8(form->TimerPage.ListWeek.Item(0)), "当日");
  // Reading creates nothing.
  EXPECT_FALSE(fs::exists(profile.Path()));
}

TEST_F(SettingsTest, PortOutsideOneToFiveShowsTheRangeBoxAndKeepsCom1) {
  struct Case {
    const char* value;
    bool box;
    int itemIndex;
  } cases[] = {
      {"7", true, 0}, {"abc", true, 0}, {"0", true, 0}, {"-1", true, 0}, {"6", true, 0},
      {"1", false, 0}, {"3", false, 2}, {"5", false, 4}, {"", false, 0}, {"4x", false, 3},
  };
  for (const auto& c : cases) {
    platform.boxes.clear();
    form = std::make_unique<TZeControll>(platform, profile);
    Settings(std::string("[Com]\r\nPort=") + c.value + "\r\n");
    Start();
    EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), c.itemIndex) << c.value;
    ASSERT_EQ(platform.boxes.size(), c.box ? 1u : 0u) << c.value;
    if (c.box) {
      EXPECT_EQ(platform.boxes[0].text, "範囲異常です");
      EXPECT_EQ(platform.boxes[0].caption, "ポート設定");
      EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::Ok);
    }
    // The start goes on after the box.
    EXPECT_EQ(form->Font.Font().Size, 14) << c.value;
  }
}

TEST_F(SettingsTest, ChoicesAreTakenByTheirFirstCharacter) {
  Settings("[Com]\r\nSound=1\r\nFirstSend=0\r\nFirstComment=10\r\n");
  Start();
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.FirstComment.ItemIndex(), 1);
  form->ErrorOut("x");
  EXPECT_EQ(platform.beeps, 0);

  form = std::make_unique<TZeControll>(platform, profile);
  Settings("[Com]\r\nSound=01\r\nFirstSend=1\r\nFirstComment=x1\r\n");
  Start();
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstComment.ItemIndex(), 0);
}

TEST_F(SettingsTest, FontSizeThatIsNoIntegerAbandonsTheRestOfTheStart) {
  Settings("[Font]\r\nname=Gothic\r\nSize=abc\r\n");
  // The page and the day list show whether steps 9 and 10 ran.
  form->TabbedNotebook1.SetPage(kPageData);
  Start();
  EXPECT_EQ(platform.exceptions, std::vector<std::string>{"'abc' は整数ではありません"});
  EXPECT_EQ(form->Font.Font().Name, "Gothic");
  EXPECT_EQ(form->Font.Font().Size, 0);
  EXPECT_EQ(form->Font.Font().Height, 16);
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), -1);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData);
}

TEST_F(SettingsTest, FontNameAndSizeComeFromTheFile) {
  Settings("[Font]\r\nName=" + Sjis("ＭＳ ゴシック") + "\r\nsize= 10\r\n");
  Start();
  EXPECT_EQ(U8(form->Font.Font().Name), "ＭＳ ゴシック");
  EXPECT_EQ(form->Font.Font().Size, 10);
  EXPECT_EQ(form->Font.Font().Height, 0);
}

TEST_F(SettingsTest, LastRegistryFileIsLoadedWhenItExists) {
  std::string file = RegistryFile();
  Settings("[Com]\r\nFile=" + file + "\r\n");
  Start();
  EXPECT_EQ(form->OpenFileName, file);
  ASSERT_EQ(form->DataPage.ListBox.Count(), 1);
  EXPECT_EQ(form->DataPage.ListBox.Item(0), kRegistryLine);
  EXPECT_EQ(form->OperationPage.ComboTv.Count(), 1);
}

// A save killed between naming its new content and renaming it over the
// file leaves a hidden complete copy; the start removes such copies beside
// ZeCon.ini and beside the registry file it loads, but not one that a save
// in progress holds.
TEST_F(SettingsTest, StartRemovesWhatKilledSavesLeftBesideItsFiles) {
  fs::create_directory(dir.Path() / "data");
  const std::string file = RegistryFile("data/registry.txt");
  Settings("[Com]\r\nFile=" + file + "\r\n");
  const std::string besideSettings = dir.File(".zecon-save-Ab12Cd34Ef56");
  const std::string besideRegistry = dir.File("data/.zecon-save-Zy98Xw76Vu54");
  const std::string held = dir.File("data/.zecon-save-held");
  for (const std::string& leftover : {besideSettings, besideRegistry, held})
    WriteBytes(leftover, std::string(kRegistryLine) + "\r\n");
  const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  Start();
  EXPECT_FALSE(fs::exists(besideSettings));
  EXPECT_FALSE(fs::exists(besideRegistry));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
  ::close(holder);
}

TEST_F(SettingsTest, RegistryFileNotLoaded) {
  struct Case {
    const char* what;
    std::string stored;
    std::string openFileName;
  } cases[] = {
      {"missing file", dir.File("gone.txt"), dir.File("gone.txt")},
      {"pattern", "*.txt", "*.txt"},
      {"a folder", dir.Path().string(), dir.Path().string()},
  };
  for (const auto& c : cases) {
    form = std::make_unique<TZeControll>(platform, profile);
    Settings("[Com]\r\nFile=" + c.stored + "\r\n");
    Start();
    EXPECT_EQ(form->OpenFileName, c.openFileName) << c.what;
    EXPECT_EQ(form->DataPage.ListBox.Count(), 0) << c.what;
    EXPECT_TRUE(platform.boxes.empty()) << c.what;
    EXPECT_TRUE(platform.exceptions.empty()) << c.what;
    EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 0) << c.what;
  }
}

TEST_F(SettingsTest, NameBeginningWithAStarIsNeverLoaded) {
  // Even when a file of that very name exists (here in the current folder).
  fs::path saved = fs::current_path();
  fs::current_path(dir.Path());
  RegistryFile("*.txt");
  Settings("[Com]\r\nFile=*.txt\r\n");
  Start();
  fs::current_path(saved);
  EXPECT_EQ(form->OpenFileName, "*.txt");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
}

// "?" and "*" inside a name are a real file's: it is loaded, the rest of the
// start runs, and the exit writes the settings back as they were.
TEST_F(SettingsTest, NameWithWildcardCharactersIsAFile) {
  std::string file = RegistryFile("r?*.txt");
  const std::string settings = "[Com]\r\nPort=1\r\nFile=" + file +
                               "\r\nSound=1\r\nFirstSend=0\r\nFirstComment=1\r\n";
  Settings(settings + "\r\n[Maker]\r\nTV=\r\nVTR=\r\nUSER=\r\n");
  Start();
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.FirstComment.ItemIndex(), 1);
  Exit();
  EXPECT_EQ(ReadBytes(profile.Path()), settings + "\r\n[Maker]\r\nTV=\r\nVTR=\r\nUSER=\r\n");
}

// A registry file that is there but cannot be read: the error is shown and
// the settings after it are still taken, so the exit loses none of them.
TEST_F(SettingsTest, RegistryFileThatFailsToLoadIsReportedAndTheStartGoesOn) {
  // A regular file whose reading fails, for root too.
  const std::string unreadable = "/proc/self/mem";
  Settings("[Com]\r\nFile=" + unreadable + "\r\nSound=1\r\nFirstSend=0\r\nFirstComment=1\r\n"
           "[Font]\r\nSize=10\r\n");
  form->TabbedNotebook1.SetPage(kPageData);
  Start();
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_NE(platform.exceptions[0].find(unreadable), std::string::npos);
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.FirstComment.ItemIndex(), 1);
  EXPECT_EQ(form->Font.Font().Size, 10);
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 0);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
  Exit();
  EXPECT_EQ(profile.GetPrivateProfileString("Com", "Sound", ""), "1");
  EXPECT_EQ(profile.GetPrivateProfileString("Com", "File", ""), unreadable);
}

TEST_F(SettingsTest, FileNameIsKeptInSeventyNineBytes) {
  // A name of exactly 79 bytes loads; a longer one is not cut into the name
  // of another file (here one that exists): it counts as no name.
  std::string base = dir.File("");
  ASSERT_LT(base.size(), 60u);
  std::string name79 = base + std::string(79 - base.size() - 4, 'r') + ".txt";
  ASSERT_EQ(name79.size(), 79u);
  RegistryFile(fs::path(name79).filename().string());

  Settings("[Com]\r\nFile=" + name79 + "\r\n");
  Start();
  EXPECT_EQ(form->OpenFileName, name79);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);

  form = std::make_unique<TZeControll>(platform, profile);
  Settings("[Com]\r\nFile=" + name79 + ".bak\r\n");
  Start();
  EXPECT_EQ(form->OpenFileName, "*.txt");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 0);
}

TEST_F(SettingsTest, ExitWritesTheEightKeysInOrder) {
  Start();
  Exit();
  EXPECT_EQ(ReadBytes(profile.Path()),
            "[Com]\r\nPort=1\r\nFile=*.txt\r\nSound=0\r\nFirstSend=1\r\nFirstComment=0\r\n"
            "\r\n[Maker]\r\nTV=\r\nVTR=\r\nUSER=\r\n");
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(platform.saveRequests.empty());
}

// How often new content was put in place under a name in a folder: files
// renamed or linked there, and files written there directly.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE);
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  int Writes(const std::string& name) {
    int count = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        if (event->len > 0 && name == event->name) ++count;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_ = -1;
};

TEST_F(SettingsTest, ExitWritesTheSettingsFileOnce) {
  Start();
  Exit();  // the file now holds every key
  form->EnvironmentPage.PortNum.SetItemIndex(3);
  form->OperationPage.ComboTv.SetText("A");
  form->EnvironmentPage.Sound.SetItemIndex(1);
  FolderWatch watch(dir.Path().string());
  ASSERT_TRUE(watch.Ok());
  Exit();
  EXPECT_EQ(watch.Writes("ZeCon.ini"), 1);
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 0), 4);
  EXPECT_EQ(profile.GetPrivateProfileString("Maker", "TV", ""), "A");
  // Nothing changed: nothing is written.
  Exit();
  EXPECT_EQ(watch.Writes("ZeCon.ini"), 0);
}

TEST_F(SettingsTest, RestartKeepsEveryKey) {
  std::string file = RegistryFile();
  Start();
  form->EnvironmentPage.PortNum.SetItemIndex(2);
  form->OperationPage.ComboTv.SetText(Sjis("ソニーＡＢ"));  // ten bytes
  form->OperationPage.ComboVtr.SetText("Panasonic");
  form->OperationPage.ComboExt.SetText(Sjis("照明"));
  form->OpenFileName = file;
  form->EnvironmentPage.Sound.SetItemIndex(1);
  form->EnvironmentPage.FirstSend.SetItemIndex(0);
  form->EnvironmentPage.FirstComment.SetItemIndex(1);
  Exit();
  // Other sections (the code comments, the port devices) are left alone.
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "10ROM", Sjis("電源")));

  form = std::make_unique<TZeControll>(platform, profile);
  Start();
  Exit();
  form = std::make_unique<TZeControll>(platform, profile);
  Start();
  EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), 2);
  EXPECT_EQ(U8(form->OperationPage.ComboTv.Text()), "ソニーＡＢ");
  EXPECT_EQ(form->OperationPage.ComboVtr.Text(), "Panasonic");
  EXPECT_EQ(U8(form->OperationPage.ComboExt.Text()), "照明");
  EXPECT_EQ(form->OpenFileName, file);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
  EXPECT_EQ(form->EnvironmentPage.Sound.ItemIndex(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 0);
  EXPECT_EQ(form->EnvironmentPage.FirstComment.ItemIndex(), 1);
  EXPECT_EQ(U8(profile.GetPrivateProfileString("Comment", "10ROM", "")), "電源");
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(SettingsTest, UnchangedRegistryAsksNothingAtExit) {
  form->DataPage.ListBox.Add(kRegistryLine);
  Exit();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(platform.saveRequests.empty());
}

TEST_F(SettingsTest, ChangedRegistryIsOfferedForSavingAtExit) {
  struct Case {
    const char* what;
    TMsgAnswer answer;
    bool chooseFile;
    bool written;
  } cases[] = {
      {"Yes and a file", TMsgAnswer::Yes, true, true},
      {"Yes and cancel", TMsgAnswer::Yes, false, false},
      {"No", TMsgAnswer::No, true, false},
  };
  for (const auto& c : cases) {
    platform.boxes.clear();
    platform.saveRequests.clear();
    form = std::make_unique<TZeControll>(platform, profile);
    std::string target = dir.File("saved.txt");
    WriteBytes(target, "OLD\r\n");
    ChangeRegistry();
    platform.answers = {c.answer};
    platform.saveFiles.clear();
    if (c.chooseFile) platform.saveFiles.push_back(target);
    Exit();

    ASSERT_EQ(platform.boxes.size(), 1u) << c.what;
    EXPECT_EQ(platform.boxes[0].text, "データが変更されています。保存しますか？");
    EXPECT_EQ(platform.boxes[0].caption, "保存確認");
    EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::YesNo);
    EXPECT_EQ(platform.saveRequests.size(), c.answer == TMsgAnswer::Yes ? 1u : 0u) << c.what;
    if (!platform.saveRequests.empty()) {
      EXPECT_EQ(U8(platform.saveRequests[0].Filter), "テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*");
    }
    EXPECT_EQ(ReadBytes(target), c.written ? std::string(kRegistryLine) + "\r\n" : "OLD\r\n") << c.what;
    // The File key keeps the name the registry had, not the one chosen now.
    EXPECT_EQ(profile.GetPrivateProfileString("Com", "File", ""), "*.txt") << c.what;
    EXPECT_EQ(form->Signals.SlotCount(), 0) << c.what;
  }
}

TEST_F(SettingsTest, FailedSaveAtExitAsksAgain) {
  ChangeRegistry();
  std::string good = dir.File("saved.txt");
  platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Yes};
  platform.saveFiles = {dir.File("no/such/folder/x.txt"), good};
  Exit();
  EXPECT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(ReadBytes(good), std::string(kRegistryLine) + "\r\n");
}

TEST_F(SettingsTest, ExitClosesAPortStillOpenAndFreesTheSlots) {
  ASSERT_EQ(form->Engine.StartSession("QCQ"), 0);
  ASSERT_TRUE(platform.port.isOpen);
  ASSERT_GE(form->Signals.Store("2010FF"), 0);
  Exit();
  EXPECT_FALSE(platform.port.isOpen);
  EXPECT_EQ(platform.port.closeCount, 1);
  form->Engine.CloseAtExit();  // the engine holds the port no longer: nothing more is closed
  EXPECT_EQ(platform.port.closeCount, 1);
  EXPECT_EQ(form->Signals.SlotCount(), 0);
  EXPECT_FALSE(form->Signals.InUse(0));
}

TEST_F(SettingsTest, SettingsThatCannotBeWrittenLoseNothingElse) {
  // A folder where the settings file should be: every key fails to write,
  // but the changed registry is still offered and saved.
  fs::create_directory(profile.Path());
  ChangeRegistry();
  std::string target = dir.File("saved.txt");
  platform.saveFiles = {target};
  Exit();
  // The failure is shown, not taken as done.
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_NE(platform.exceptions[0].find(profile.Path()), std::string::npos);
  EXPECT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(ReadBytes(target), std::string(kRegistryLine) + "\r\n");
  EXPECT_TRUE(fs::is_directory(profile.Path()));
}

// The recent files come from [Recent] at the start and go back there at the
// exit, a section of their own beside the keys of [Com].
TEST_F(SettingsTest, RecentFilesSurviveARestartInASectionOfTheirOwn) {
  const std::string kept = RegistryFile("kept.txt"), opened = RegistryFile("opened.txt");
  Settings("[Com]\r\nFile=" + kept + "\r\n[Recent]\r\nFile1=" + kept + "\r\n");
  Start();
  EXPECT_EQ(form->RecentFiles, std::vector<std::string>{kept});
  form->Dispatch([&] { form->OpenNamedFile(opened); });
  Exit();
  EXPECT_EQ(profile.GetPrivateProfileString("Recent", "File1", ""), opened);
  EXPECT_EQ(profile.GetPrivateProfileString("Recent", "File2", ""), kept);
  EXPECT_EQ(profile.GetPrivateProfileString("Com", "File", ""), opened);

  form = std::make_unique<TZeControll>(platform, profile);
  Start();
  EXPECT_EQ(form->RecentFiles, (std::vector<std::string>{opened, kept}));
  EXPECT_EQ(form->OpenFileName, opened);
}

}  // namespace
}  // namespace zecon
