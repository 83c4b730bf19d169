// SPDX-License-Identifier: GPL-3.0-or-later
// Two writers of one registry file: the lock they take across their writes,
// the stamp that tells an outside change, and the window's Save, which asks
// before it writes over a change another program made since it read the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "controls/Errors.h"
#include "controls/SafeFile.h"
#include "registry/RegistryGuard.h"
#include "support/Files.h"
#include "support/FormFixture.h"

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
    form->ListBox.Add(kWindowLine);
    form->RegistryModified = 1;
  }
  // Another program adds an entry, as zecon-cli does: a new file renamed into place.
  void OutsideWrite(const std::string& line = kOutsideLine) {
    const RegistryLock lock(file);
    ReplaceFileContents(file, ReadBytes(file) + line + "\r\n");
  }
  void Save() { form->Dispatch([&] { form->KS1Click(); }); }
  std::vector<std::string> Lines() const { return form->ListBox.Items(); }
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
  form->ListBox.Add(kOutsideLine);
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
  form->ListBox.Add(kWindowLine);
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

}  // namespace
}  // namespace zecon::test
