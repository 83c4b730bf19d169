// SPDX-License-Identifier: GPL-3.0-or-later
// Two writers of one registry file: the lock they take across their writes,
// the stamp that tells an outside change, and the window's Save, which asks
// before it writes over a change another program made since it read the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/registry/RegistryGuard.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Unprivileged.h"

namespace zecon::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The text of what the constructor of a lock throws, as UTF-8; empty when it took it.
std::string LockRefusal(const std::string& fileName, std::chrono::milliseconds wait = 0ms) {
  try {
    const RegistryLock lock(fileName, wait);
    return {};
  } catch (const EInOutError& e) {
    return U8(e.what());
  }
}

TEST(RegistryLock, AHeldLockRefusesAnotherWriterUntilItIsReleased) {
  TempDir dir;
  const std::string file = dir.File("reg.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  fs::create_directory(dir.File("elsewhere"));
  fs::create_symlink(file, dir.File("elsewhere/link.txt"));
  {
    const RegistryLock held(file);
    EXPECT_NE(LockRefusal(file).find("ほかのプログラムが書き込み中のため保存できません (" + file + ")"),
              std::string::npos)
        << LockRefusal(file);
    // A writer that names the file through a link waits for the same lock.
    EXPECT_NE(LockRefusal(dir.File("elsewhere/link.txt")), "");
    // A file that does not exist yet is locked all the same (each registry
    // has a lock of its own: another file in the folder is not held up).
    const RegistryLock heldNew(dir.File("new.txt"));
    EXPECT_NE(LockRefusal(dir.File("new.txt")), "");
    EXPECT_FALSE(fs::exists(dir.File("new.txt"))) << "the lock makes no registry";
  }
  EXPECT_EQ(LockRefusal(file), "");
  EXPECT_EQ(LockRefusal(dir.File("elsewhere/link.txt")), "") << "the lock is in the file's own folder";
  // The lock leaves nothing in the folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", "reg.txt"}));
}

TEST(RegistryLock, AWaitingWriterTakesTheLockOnceItIsReleased) {
  TempDir dir;
  const std::string file = dir.File("reg.txt");
  auto held = std::make_unique<RegistryLock>(file);
  std::atomic<bool> taken{false};
  std::string refusal;
  std::thread waiter([&] {
    // Bounded by the wait, not by the test's patience.
    refusal = LockRefusal(file, kRegistryLockWait);
    taken = true;
  });
  EXPECT_FALSE(taken) << "it waits while the lock is held";
  held.reset();
  waiter.join();
  EXPECT_EQ(refusal, "");
}

TEST(RegistryLock, AFolderThatCannotBeOpenedGivesTheWriteError) {
  TempDir dir;
  const std::string file = dir.File("no/such/reg.txt");
  EXPECT_EQ(LockRefusal(file).rfind("ファイル入出力エラー: ファイルに書き込めません (" + file + ": ", 0), 0u)
      << LockRefusal(file);
}

// Another process that takes a hold of something (returns false when it
// could not) and keeps it until the object goes; as user nobody when asked
// and this process is root. The constructor returns once the hold is taken.
class OtherProcess {
 public:
  OtherProcess(bool unprivileged, const std::function<bool()>& hold) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      if (unprivileged && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
           ::setresuid(kNobody, kNobody, kNobody) != 0))
        ::_exit(2);
      const char held = hold() ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1) ::_exit(3);
      char c;
      while (::read(release[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 'n';
    if (pid_ > 0 && ::read(ready[0], &held, 1) == 1) held_ = held == 'y';
    ::close(ready[0]);
  }
  ~OtherProcess() {
    if (release_ >= 0) ::close(release_);
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// An flock the other process takes on a descriptor of its own of a path.
std::function<bool()> FlockOf(const std::string& path, int flags) {
  return [=] {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  };
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct OtherHold {
  const char* name;
  bool unprivileged;
  // What the other process holds, given the folder and the registry.
  std::function<std::function<bool()>(const std::string& folder, const std::string& file)> hold;
  bool holdsUp;  // whether a writer of the registry must wait for it
};

void PrintTo(const OtherHold& h, std::ostream* os) { *os << h.name; }

class OtherHoldTest : public ::testing::TestWithParam<OtherHold> {};

TEST_P(OtherHoldTest, OnlyAnotherWritersLockHoldsASaveUp) {
  const OtherHold& h = GetParam();
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms(0755));
  const std::string file = dir.File("reg.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  fs::permissions(file, fs::perms(0644));
  OtherProcess other(h.unprivileged, h.hold(dir.Path().string(), file));
  ASSERT_TRUE(other.Held());
  if (h.holdsUp) {
    EXPECT_EQ(LockRefusal(file), "ファイル入出力エラー: ほかのプログラムが書き込み中のため保存できません (" + file + ")");
    return;
  }
  {
    const std::unique_ptr<RegistryLock> lock = RegistryLock::TryTake(file);
    ASSERT_TRUE(lock);
    ReplaceFileContents(file, "B TV1 1 CODE None 01*\r\n");
  }
  EXPECT_EQ(ReadBytes(file), "B TV1 1 CODE None 01*\r\n");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"reg.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Holds, OtherHoldTest,
    ::testing::Values(
        // Anyone who may open the folder could stop every save.
        OtherHold{"AnotherUserOnTheFolder", true,
                  [](const std::string& folder, const std::string&) {
                    return FlockOf(folder, O_RDONLY | O_DIRECTORY);
                  },
                  false},
        OtherHold{"AnotherProcessOnTheFolder", false,
                  [](const std::string& folder, const std::string&) {
                    return FlockOf(folder, O_RDONLY | O_DIRECTORY);
                  },
                  false},
        // Nor may a reader of the registry, through its own descriptor.
        OtherHold{"AReaderOnTheRegistry", true,
                  [](const std::string&, const std::string& file) { return FlockOf(file, O_RDONLY); }, false},
        OtherHold{"AnotherWriter", false,
                  [](const std::string&, const std::string& file) {
                    return std::function<bool()>([file] {
                      new RegistryLock(file);  // kept until the process ends
                      return true;
                    });
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryLock, ALockAKilledWriterLeftIsTakenByTheNextWriterAndRemoved) {
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms(0755));
  const std::string file = dir.File("reg.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  fs::permissions(file, fs::perms(0644));
  const std::string lockFile = dir.File(".zecon-lock-reg.txt");
  {
    // Killed while it held the lock: the kernel lets go of it, the file stays.
    OtherProcess killed(false, [file] {
      const std::unique_ptr<RegistryLock> lock = RegistryLock::TryTake(file);
      if (lock) ::_exit(0);
      return false;
    });
  }
  ASSERT_TRUE(fs::exists(lockFile));
  // Only the registry's writers may open it, so no reader can hold it meanwhile.
  EXPECT_EQ(fs::status(lockFile).permissions(), fs::perms(0600));
  EXPECT_TRUE(RunUnprivileged([&] { return ::open(lockFile.c_str(), O_RDONLY) < 0 && errno == EACCES; }));
  EXPECT_EQ(LockRefusal(file), "");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"reg.txt"});
}

TEST(RegistryLock, TheLockOpensToTheUsersThatMayWriteTheRegistry) {
  TempDir dir;
  const std::string file = dir.File("reg.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  for (const auto& [registry, lock] : std::vector<std::pair<fs::perms, fs::perms>>{
           {fs::perms(0644), fs::perms(0600)},
           {fs::perms(0664), fs::perms(0660)},
           {fs::perms(0666), fs::perms(0666)},
           {fs::perms(0444), fs::perms(0600)}}) {
    fs::permissions(file, registry);
    const RegistryLock held(file);
    EXPECT_EQ(fs::status(dir.File(".zecon-lock-reg.txt")).permissions(), lock)
        << "registry " << std::oct << static_cast<int>(registry);
  }
}

struct Planted {
  const char* name;
  std::function<void(const std::string& lockFile)> plant;
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class PlantedLockTest : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedLockTest, AFileOfTheLocksNameThatIsNoLockIsNeitherTakenNorRemoved) {
  TempDir dir;
  const std::string file = dir.File("reg.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  const std::string lockFile = dir.File(".zecon-lock-reg.txt");
  GetParam().plant(lockFile);
  const auto before = fs::symlink_status(lockFile).type();
  // Said at once, naming the file: no wait would make it go.
  EXPECT_EQ(LockRefusal(file, kRegistryLockWait).rfind("ファイル入出力エラー: ファイルに書き込めません (" + lockFile + ": ", 0), 0u)
      << LockRefusal(file);
  EXPECT_EQ(fs::symlink_status(lockFile).type(), before);
  if (before == fs::file_type::regular) {
    EXPECT_EQ(ReadBytes(lockFile), "the user's own");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlantedLockTest,
    ::testing::Values(Planted{"AFileWithContent", [](const std::string& f) { WriteBytes(f, "the user's own"); }},
                      Planted{"AFolder", [](const std::string& f) { fs::create_directory(f); }},
                      Planted{"ALink", [](const std::string& f) { fs::create_symlink("/dev/null", f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryLock, ALockAnotherUserPlantedInASharedStickyFolderIsNotWaitedFor) {
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms(01777));
  const std::string file = dir.File("reg.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  fs::permissions(file, fs::perms(0644));
  const std::string lockFile = dir.File(".zecon-lock-reg.txt");
  OtherProcess planter(true, [lockFile] {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  });
  ASSERT_TRUE(planter.Held());
  if (::geteuid() != 0) GTEST_SKIP() << "needs another user than the planter";
  EXPECT_EQ(LockRefusal(file, kRegistryLockWait),
            "ファイル入出力エラー: ファイルに書き込めません (" + lockFile + ": Operation not permitted)");
  EXPECT_TRUE(fs::exists(lockFile));
}

TEST(RegistryLock, WhereNoFileCanBeMadeInTheFolderTheRegistryItselfIsLocked) {
  // The folder is root's; user nobody may write the registry but not the folder.
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms(0755));
  const std::string file = dir.File("reg.txt");
  const std::string readOnly = dir.File("read-only.txt");
  WriteBytes(file, "A TV1 1 CODE None 01*\r\n");
  WriteBytes(readOnly, "A TV1 1 CODE None 01*\r\n");
  fs::permissions(file, fs::perms(0666));
  fs::permissions(readOnly, fs::perms(0644));
  if (::geteuid() != 0) GTEST_SKIP() << "needs a folder of another user";
  EXPECT_TRUE(RunUnprivileged([&] {
    std::unique_ptr<RegistryLock> held = RegistryLock::TryTake(file);
    if (!held || RegistryLock::TryTake(file)) return false;
    held.reset();
    // A registry that this user may not write needs no lock: the save says why it fails.
    return RegistryLock::TryTake(file) != nullptr && RegistryLock::TryTake(readOnly) != nullptr;
  }));
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"read-only.txt", "reg.txt"}));
}

TEST(FileStamp, EverySaveGivesANewStampWithinTheSameSecondToo) {
  TempDir dir;
  const std::string file = dir.File("reg.txt");
  EXPECT_EQ(FileStampOf(file), std::nullopt);
  ReplaceFileContents(file, "A TV1 1 CODE None 01*\r\n");
  const std::optional<TFileStamp> first = FileStampOf(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(FileStampOf(file), first) << "nothing changed";
  // The same bytes again, and bytes of the same size, at once.
  ReplaceFileContents(file, "A TV1 1 CODE None 01*\r\n");
  const std::optional<TFileStamp> second = FileStampOf(file);
  EXPECT_NE(second, first);
  ReplaceFileContents(file, "B TV1 1 CODE None 01*\r\n");
  EXPECT_NE(FileStampOf(file), second);
}

// ---- The window's Save -------------------------------------------------------

const char kFileLine[] = "A TV1 1 CODE None 01*";
const char kWindowLine[] = "W TV1 2 CODE None 02*";
const char kOutsideLine[] = "O TV1 3 CODE None 03*";

class SaveAfterOutsideChangeTest : public FormTest {
 protected:
  SaveAfterOutsideChangeTest() : file(dir.File("reg.txt")) {
    WriteBytes(file, std::string(kFileLine) + "\r\n");
    form->OpenFileName = file;
    form->Dispatch([&] { form->ReadRegistry(file); });
    // The window's own registration since the load.
    form->DataPage.ListBox.Add(kWindowLine);
    form->RegistryModified = 1;
  }
  // Another program adds an entry, as zecon-cli does: a new file renamed into place.
  void OutsideWrite(const std::string& line = kOutsideLine) {
    const RegistryLock lock(file);
    ReplaceFileContents(file, ReadBytes(file) + line + "\r\n");
  }
  void Save() { form->Dispatch([&] { form->KS1Click(); }); }
  std::vector<std::string> Lines() const { return form->DataPage.ListBox.Items(); }
  std::string FileOf(std::initializer_list<const char*> lines) const {
    std::string bytes;
    for (const char* line : lines) bytes += std::string(line) + "\r\n";
    return bytes;
  }

  std::string file;
};

TEST_F(SaveAfterOutsideChangeTest, WithoutAnOutsideChangeSaveAsksNothing) {
  Save();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kWindowLine}));
  EXPECT_EQ(form->RegistryModified, 0);
  // The window's own save is what it compares with next time.
  form->DataPage.ListBox.Add(kOutsideLine);
  Save();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kOutsideLine, kWindowLine}));
}

struct Answer {
  const char* name;
  TMsgAnswer answer;
  std::vector<std::string> file, list;  // lines after the save
  int modified;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class SaveAnswerTest : public SaveAfterOutsideChangeTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(SaveAnswerTest, TheQuestionComesAndEachAnswerDoesWhatItSays) {
  const Answer& a = GetParam();
  OutsideWrite();
  platform.answers = {a.answer};
  Save();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].caption, "保存");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::YesNoCancel);
  EXPECT_NE(platform.boxes[0].text.find("ほかのプログラムによって変更されています"), std::string::npos);
  std::string bytes;
  for (const std::string& line : a.file) bytes += line + "\r\n";
  EXPECT_EQ(ReadBytes(file), bytes);
  EXPECT_EQ(Lines(), a.list);
  EXPECT_EQ(form->RegistryModified, a.modified);
  EXPECT_TRUE(platform.exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SaveAnswerTest,
    ::testing::Values(
        // Yes: the window's content replaces the other program's change.
        Answer{"Overwrite", TMsgAnswer::Yes, {kFileLine, kWindowLine}, {kFileLine, kWindowLine}, 0},
        // No: the file is read again, the window's registration given up.
        Answer{"Reload", TMsgAnswer::No, {kFileLine, kOutsideLine}, {kFileLine, kOutsideLine}, 0},
        // Cancel: neither is lost; the window keeps its change, still to be saved.
        Answer{"Cancel", TMsgAnswer::Cancel, {kFileLine, kOutsideLine}, {kFileLine, kWindowLine}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveAfterOutsideChangeTest, AChangeOfTheSameSizeWithinTheSameSecondIsNoticed) {
  // Right after the load, and as long as what was read.
  {
    const RegistryLock lock(file);
    ReplaceFileContents(file, "B TV1 1 CODE None 01*\r\n");
  }
  platform.answers = {TMsgAnswer::Cancel};
  Save();
  EXPECT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(ReadBytes(file), "B TV1 1 CODE None 01*\r\n");
}

TEST_F(SaveAfterOutsideChangeTest, AChangeWhileTheQuestionIsOpenIsAskedAboutAgain) {
  OutsideWrite();
  int opened = 0;
  platform.whileBoxOpen = [&] {
    if (++opened == 1) OutsideWrite("P TV1 4 CODE None 04*");
  };
  platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Yes};
  Save();
  EXPECT_EQ(platform.boxes.size(), 2u) << "the answer was about the file as it was when asked";
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kWindowLine}));
}

TEST_F(SaveAfterOutsideChangeTest, SaveAsToAnotherFileAndAFileThatIsGoneAskNothing) {
  OutsideWrite();
  platform.saveFiles = {dir.File("other.txt")};
  form->Dispatch([&] { form->KA1Click(); });
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(ReadBytes(dir.File("other.txt")), FileOf({kFileLine, kWindowLine}));
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kOutsideLine})) << "the other file is untouched";

  // Back on the first file, which has been removed since: nothing there to lose.
  form->OpenFileName = file;
  form->Dispatch([&] { form->ReadRegistry(file); });
  form->DataPage.ListBox.Add(kWindowLine);
  ASSERT_EQ(::unlink(file.c_str()), 0);
  Save();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kOutsideLine, kWindowLine}));
}

TEST_F(SaveAfterOutsideChangeTest, TheSaveAtExitAsksToo) {
  OutsideWrite();
  // "Save?" yes, the file chosen, "changed on disk" cancel; then "Save?" again, no.
  platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Cancel, TMsgAnswer::No};
  platform.saveFiles = {file};
  form->Dispatch([&] { form->PutParam(); });
  ASSERT_EQ(platform.boxes.size(), 3u);
  EXPECT_EQ(platform.boxes[1].caption, "保存");
  EXPECT_EQ(platform.boxes[2].caption, platform.boxes[0].caption) << "cancelled, the exit question comes again";
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kOutsideLine}));
}

TEST_F(SaveAfterOutsideChangeTest, TheSaveAtExitOverwritesWhenToldTo) {
  OutsideWrite();
  platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Yes};
  platform.saveFiles = {file};
  form->Dispatch([&] { form->PutParam(); });
  EXPECT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kWindowLine}));
}

// ---- The window's wait for another writer ------------------------------------

const char kWaitText[] = "ほかのプログラムの書き込みが終わるのを待っています";
const char kBusyText[] = "ファイル入出力エラー: ほかのプログラムが書き込み中のため保存できません";

class SaveWhileAnotherWriterHoldsTheLockTest : public SaveAfterOutsideChangeTest {
 protected:
  // Another writer that holds the lock while it lives.
  std::unique_ptr<RegistryLock> other = RegistryLock::TryTake(file);
};

TEST_F(SaveWhileAnotherWriterHoldsTheLockTest, SaveWaitsOnTheTickAndServesTheWindowMeanwhile) {
  ASSERT_TRUE(other);
  Save();
  // Save returned: the window goes on with its events.
  EXPECT_EQ(Status(), kWaitText);
  EXPECT_TRUE(form->Timer.Enabled()) << "the tick tries again";
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine}));
  EXPECT_EQ(form->RegistryModified, 1);
  Tick(3);
  EXPECT_EQ(Status(), kWaitText);
  // An entry made while the save waits is in what it writes.
  form->DataPage.ListBox.Add(kOutsideLine);
  other.reset();
  Tick();
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kOutsideLine, kWindowLine}));
  EXPECT_EQ(form->RegistryModified, 0);
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(form->Timer.Enabled());
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(SaveWhileAnotherWriterHoldsTheLockTest, AWaitThatLastsTooLongEndsInTheErrorAndLosesNothing) {
  ASSERT_TRUE(other);
  Save();
  // Bounded: the tick stops by itself.
  for (int i = 0; i < 1000 && form->Timer.Enabled(); ++i) Tick();
  EXPECT_FALSE(form->Timer.Enabled());
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], std::string(kBusyText) + " (" + file + ")");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{kFileLine, kWindowLine}));
  EXPECT_EQ(form->RegistryModified, 1) << "still to be saved";
}

TEST_F(SaveWhileAnotherWriterHoldsTheLockTest, ASessionEndingDuringTheWaitLeavesTheTickRunning) {
  ASSERT_TRUE(other);
  Save();
  // What a session's end does to the tick.
  form->SetTimerEnabled(false);
  EXPECT_TRUE(form->Timer.Enabled());
  other.reset();
  Tick();
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kWindowLine}));
  EXPECT_FALSE(form->Timer.Enabled());
}

TEST_F(SaveWhileAnotherWriterHoldsTheLockTest, NewOrOpenDuringTheWaitEndsItWithoutWritingWhatReplacedTheRegistry) {
  const std::string other2 = dir.File("other.txt");
  WriteBytes(other2, std::string(kOutsideLine) + "\r\n");
  for (const std::function<void()>& replace : std::vector<std::function<void()>>{
           [&] {
             platform.answers = {TMsgAnswer::Ok};
             form->Dispatch([&] { form->KN1Click(); });
           },
           [&] {
             platform.answers = {TMsgAnswer::No};  // the changes given up
             platform.openFiles = {other2};
             form->Dispatch([&] { form->KO1Click(); });
           }}) {
    if (!other) other = RegistryLock::TryTake(file);
    form->OpenFileName = file;
    form->DataPage.ListBox.Add(kWindowLine);
    Save();
    ASSERT_TRUE(form->Timer.Enabled());
    replace();
    other.reset();
    EXPECT_FALSE(form->Timer.Enabled());
    EXPECT_NE(Status(), kWaitText);
    Tick();
    EXPECT_EQ(ReadBytes(file), FileOf({kFileLine})) << "the file is not emptied nor given the other file";
  }
  EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(SaveWhileAnotherWriterHoldsTheLockTest, TheSaveAtExitSaysSoAtOnceAndAsksAgain) {
  ASSERT_TRUE(other);
  // "Save?" yes, the file; the error; "Save?" again (the other writer done meanwhile) yes, the file.
  platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Yes};
  platform.saveFiles = {file, file};
  int opened = 0;
  platform.whileBoxOpen = [&] {
    if (++opened == 2) other.reset();
  };
  form->Dispatch([&] { form->PutParam(); });
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], std::string(kBusyText) + " (" + file + ")");
  EXPECT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(ReadBytes(file), FileOf({kFileLine, kWindowLine}));
  EXPECT_EQ(form->RegistryModified, 0);
}

}  // namespace
}  // namespace zecon::test
