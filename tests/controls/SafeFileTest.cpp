// Whole-file replacement on real folders: where no new file can be made,
// through dangling links, for files of another owner, and when the saving
// process is killed half-way.
#include "controls/SafeFile.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/Errors.h"
#include "support/FormFixture.h"
#include "support/Files.h"
#include "support/Unprivileged.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat Stat(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

bool Saves(const std::string& path, const std::string& bytes) {
  try {
    ReplaceFileContents(path, bytes);
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

// Saves 100,000 bytes with a file size limit of 4,096 and the signal of that
// limit at its default, which kills the process in the middle of the write.
void SaveUnderASizeLimit(const std::string& path) {
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  std::signal(SIGXFSZ, SIG_DFL);
  rlimit small{};
  ::getrlimit(RLIMIT_FSIZE, &small);
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  Saves(path, std::string(100000, 'x'));
  std::_Exit(0);
}

class SafeFileTest : public ::testing::Test {
 protected:
  TempDir dir;
};

// A folder in which no new file can be made, holding a file that may be
// written: the file is rewritten where it stands, longer or shorter.
TEST_F(SafeFileTest, ReadOnlyFolderWithAWritableFileIsWrittenInPlace) {
  fs::create_directory(dir.Path() / "ro");
  const std::string path = dir.File("ro/r.txt");
  WriteBytes(path, "old content\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0555), 0);
  const ino_t inode = Stat(path).st_ino;

  EXPECT_TRUE(test::RunUnprivileged([&] { return Saves(path, "a much longer new content\r\n"); }));
  EXPECT_EQ(ReadBytes(path), "a much longer new content\r\n");
  EXPECT_TRUE(test::RunUnprivileged([&] { return Saves(path, "short\r\n"); }));
  EXPECT_EQ(ReadBytes(path), "short\r\n");
  EXPECT_EQ(Stat(path).st_ino, inode);
  EXPECT_EQ(Entries(dir.Path() / "ro"), std::vector<std::string>{"r.txt"});

  // A file there that may not be written is refused and stays whole.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(test::RunUnprivileged([&] { return Saves(path, "new\r\n"); }));
  EXPECT_EQ(ReadBytes(path), "short\r\n");
  // And a new file cannot be made there at all.
  EXPECT_FALSE(test::RunUnprivileged([&] { return Saves(dir.File("ro/new.txt"), "new\r\n"); }));
  EXPECT_EQ(Entries(dir.Path() / "ro"), std::vector<std::string>{"r.txt"});
  ::chmod(dir.File("ro").c_str(), 0755);
}

// An ordinary user's save (which names the new file through /proc, as it
// may not link an unnamed file directly) creates and replaces files.
TEST_F(SafeFileTest, UserSavesCreateAndReplaceFiles) {
  fs::create_directory(dir.Path() / "home");
  ASSERT_EQ(::chmod(dir.File("home").c_str(), 0777), 0);
  const std::string path = dir.File("home/r.txt");
  EXPECT_TRUE(test::RunUnprivileged([&] { return Saves(path, "first\r\n") && Saves(path, "second\r\n"); }));
  EXPECT_EQ(ReadBytes(path), "second\r\n");
  EXPECT_EQ(Entries(dir.Path() / "home"), std::vector<std::string>{"r.txt"});
}

// A link whose file does not exist yet: the file is created where the link
// points, and the link stays a link; through a chain and a relative target too.
TEST_F(SafeFileTest, DanglingLinkGetsItsFileAndStaysALink) {
  fs::create_directory(dir.Path() / "data");
  struct Case {
    const char* what;
    std::string link, target, file;
  } cases[] = {
      {"relative", dir.File("rel.txt"), "data/rel-target.txt", dir.File("data/rel-target.txt")},
      {"absolute", dir.File("abs.txt"), dir.File("data/abs-target.txt"), dir.File("data/abs-target.txt")},
      {"chain", dir.File("chain.txt"), "rel.txt", dir.File("data/rel-target.txt")},
  };
  for (const auto& c : cases) {
    fs::create_symlink(c.target, c.link);
    ASSERT_TRUE(Saves(c.link, std::string(c.what) + "\r\n")) << c.what;
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.what;
    EXPECT_EQ(fs::read_symlink(c.link), c.target) << c.what;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file))) << c.what;
    EXPECT_EQ(ReadBytes(c.file), std::string(c.what) + "\r\n") << c.what;
  }
  // A loop of links is refused.
  fs::create_symlink("loop-b", dir.File("loop-a"));
  fs::create_symlink("loop-a", dir.File("loop-b"));
  EXPECT_FALSE(Saves(dir.File("loop-a"), "x"));
  EXPECT_TRUE(fs::is_symlink(dir.File("loop-a")));
}

// Root saving another user's file keeps its owner, group and mode.
TEST_F(SafeFileTest, RootKeepsTheOwnerAndGroupOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const std::string path = dir.File("theirs.txt");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(::chown(path.c_str(), test::kNobody, test::kNobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(Saves(path, "new\r\n"));
  const struct stat st = Stat(path);
  EXPECT_EQ(st.st_uid, test::kNobody);
  EXPECT_EQ(st.st_gid, test::kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"theirs.txt"});
}

// A user who may write another user's file but not give a file away: the
// file is rewritten in place, so it keeps its owner.
TEST_F(SafeFileTest, FileWhoseOwnerCannotBeKeptIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user, made by root";
  fs::create_directory(dir.Path() / "shared");
  ASSERT_EQ(::chmod(dir.File("shared").c_str(), 0777), 0);
  const std::string path = dir.File("shared/root.txt");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  EXPECT_TRUE(test::RunUnprivileged([&] { return Saves(path, "new\r\n"); }));
  EXPECT_EQ(Stat(path).st_uid, 0u);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(Entries(dir.Path() / "shared"), std::vector<std::string>{"root.txt"});
}

// A save killed while it writes (here by the file size limit's signal) leaves
// the old file whole and nothing beside it, for a new file and an old one.
// (The death test forks: the child saves into this very folder.)
TEST_F(SafeFileTest, KilledSaveLeavesNoTemporaryFile) {
  const std::string old = dir.File("old.txt");
  WriteBytes(old, "old\r\n");
  for (const std::string& path : {old, dir.File("new.txt")}) {
    EXPECT_EXIT(SaveUnderASizeLimit(path), ::testing::KilledBySignal(SIGXFSZ), "");
  }
  EXPECT_EQ(ReadBytes(old), "old\r\n");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"old.txt"});
}

// Temporary files that killed saves left are removed by the next save in
// that folder; one that a save in progress holds is not.
TEST_F(SafeFileTest, NextSaveRemovesLeftoversOfKilledSaves) {
  WriteBytes(dir.File(".zecon-save-AbC123"), std::string(5000, 'x'));
  WriteBytes(dir.File(".zecon-save-xYz789012345"), "y");
  WriteBytes(dir.File(".zecon-save-held"), "z");
  WriteBytes(dir.File("zecon-save-not-ours"), "w");
  const int held = ::open(dir.File(".zecon-save-held").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // flock locks belong to the open file, so the save's own open conflicts.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(Saves(dir.File("r.txt"), "new\r\n"));
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{".zecon-save-held", "r.txt", "zecon-save-not-ours"}));
  ::close(held);
}

}  // namespace
}  // namespace zecon
