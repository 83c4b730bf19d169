// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file replacement on real folders: where no new file can be made,
// through dangling links, for files of another owner, and when the saving
// process is killed half-way.
#include "core/files/SafeFile.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files/Errors.h"
#include "core/files/RecoveryCopies.h"
#include "core/files/WholeFile.h"
#include "support/FormFixture.h"
#include "support/CallFaults.h"
#include "support/Environment.h"
#include "support/FormFixture.h"
#include "support/Files.h"
#include "support/RecoverySteps.h"
#include "support/Unprivileged.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;
using test::CallOf;
using test::ReadBytes;
using test::TempDir;
using test::TRecoveryStep;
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

// Saves as another user: the code under test in a child process as nobody.
bool SavesAsNobody(const std::string& path, const std::string& bytes) {
  return test::RunUnprivileged([&] { return Saves(path, bytes); });
}

// The recovery copies that no program holds, as nobody finds them: true
// when they are exactly one copy of `content` kept for `path`, or none when
// `content` is nullopt.
bool NobodysCopiesAre(const std::string& path, const std::optional<std::string>& content) {
  return test::RunUnprivileged([&] {
    const std::vector<TRecoveryEntry> copies = PendingRecoveryCopies();
    if (!content) return copies.empty();
    return copies.size() == 1 && copies[0].Kind == TRecoveryKind::Rewrite && copies[0].FileName == path &&
           RecoveryCopyContents(copies[0]) == *content;
  });
}

// Every test keeps its recovery copies in a state folder of its own, in
// which nobody may make its folders too.
class SafeFileTest : public ::testing::Test {
 protected:
  SafeFileTest() { ::chmod(state.Path().c_str(), 0777); }
  TempDir dir;
  test::StateFolder state;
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

  EXPECT_TRUE(SavesAsNobody(path, "a much longer new content\r\n"));
  EXPECT_EQ(ReadBytes(path), "a much longer new content\r\n");
  EXPECT_TRUE(SavesAsNobody(path, "short\r\n"));
  EXPECT_EQ(ReadBytes(path), "short\r\n");
  EXPECT_EQ(Stat(path).st_ino, inode);
  EXPECT_EQ(Entries(dir.Path() / "ro"), std::vector<std::string>{"r.txt"});
  // The copies of the old content went once each rewrite was on disk.
  EXPECT_TRUE(NobodysCopiesAre(path, std::nullopt));
  EXPECT_TRUE(Entries(state.Path() / "zecon/recovery").empty());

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

// Links in a sticky folder that anyone may write to (as /tmp) are followed as
// the kernel's protected symlinks rule follows them: only a link of the
// saver's own or of the folder's owner. Root saving through a link that
// nobody planted is refused, naming the link, and neither the root-only file
// it points at nor the file a dangling one names is touched.
TEST_F(SafeFileTest, LinksOfOtherUsersInASharedStickyFolderAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs links of another user, made as root";
  const std::string shared = dir.File("shared");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string secret = dir.File("secret.txt");
  WriteBytes(secret, "root only\r\n");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string planted = shared + "/sched.txt";
  const std::string dangling = shared + "/dangling.txt";
  const std::string created = dir.File("created-by-root.txt");
  ASSERT_TRUE(test::RunUnprivileged(
      [&] { return ::symlink(secret.c_str(), planted.c_str()) == 0 && ::symlink(created.c_str(), dangling.c_str()) == 0; }));
  // Root's own link to the planted one: refused at the second link.
  const std::string chain = dir.File("chain.txt");
  fs::create_symlink(planted, chain);

  for (const std::string& path : {planted, dangling, chain}) {
    try {
      ReplaceFileContents(path, "overwritten\r\n");
      ADD_FAILURE() << path << " was followed";
    } catch (const EInOutError& e) {
      const std::string text = SjisToUtf8(e.what());
      EXPECT_NE(text.find("他のユーザーのシンボリックリンク"), std::string::npos) << text;
      EXPECT_NE(text.find(path == dangling ? dangling : planted), std::string::npos) << text;
    }
  }
  EXPECT_EQ(ReadBytes(secret), "root only\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(created)));
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_TRUE(fs::is_symlink(dangling));
}

// The links that rule lets through: the saver's own in the sticky folder, the
// folder owner's there, and anyone's in a folder that is not sticky.
TEST_F(SafeFileTest, OwnLinksAndLinksOutsideStickyFoldersAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs links of another user, made as root";
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    bool plantedByNobody;
  } cases[] = {
      {"own link in a sticky folder", 01777, 0, false},
      {"the sticky folder owner's link", 01777, test::kNobody, true},
      {"another user's link in a folder that is not sticky", 0777, 0, true},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir.Path() / c.what;
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string link = (folder / "link.txt").string();
    const std::string target = (folder / "target.txt").string();
    const std::string danglingLink = (folder / "dangling.txt").string();
    const std::string danglingTarget = (folder / "new.txt").string();
    WriteBytes(target, "old\r\n");
    auto plant = [&] {
      return ::symlink(target.c_str(), link.c_str()) == 0 && ::symlink(danglingTarget.c_str(), danglingLink.c_str()) == 0;
    };
    ASSERT_TRUE(c.plantedByNobody ? test::RunUnprivileged(plant) : plant()) << c.what;

    EXPECT_TRUE(Saves(link, "new\r\n")) << c.what;
    EXPECT_EQ(ReadBytes(target), "new\r\n") << c.what;
    EXPECT_TRUE(Saves(danglingLink, "created\r\n")) << c.what;
    EXPECT_EQ(ReadBytes(danglingTarget), "created\r\n") << c.what;
    EXPECT_TRUE(fs::is_symlink(link) && fs::is_symlink(danglingLink)) << c.what;
  }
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

// Another user's file in a folder the saver may write to (a colleague's in
// a group folder): the save makes a new file, the saver's own, keeping the
// group where the saver is in it, else giving the group only what everyone
// has; never a rewrite in place, which a kill could tear.
TEST_F(SafeFileTest, AnotherUsersFileInAGroupFolderBecomesANewFileOfTheSaver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs files of another user, made by root";
  struct Case {
    const char* what;
    gid_t group;
    mode_t mode;
    gid_t newGroup;
    mode_t newMode;
  } cases[] = {
      {"group kept", test::kNobody, 0664, test::kNobody, 0664},
      {"group not kept", 0, 0662, test::kNobody, 0622},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir.Path() / c.what;
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.group == 0 ? 0777 : 0775), 0);
    const std::string path = (folder / "theirs.txt").string();
    WriteBytes(path, "old line 1\r\nold line 2\r\n");
    ASSERT_EQ(::chown(path.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const ino_t inode = Stat(path).st_ino;

    EXPECT_TRUE(SavesAsNobody(path, "new\r\n")) << c.what;
    const struct stat st = Stat(path);
    EXPECT_EQ(ReadBytes(path), "new\r\n") << c.what;
    EXPECT_NE(st.st_ino, inode) << c.what;
    EXPECT_EQ(st.st_uid, test::kNobody) << c.what;
    EXPECT_EQ(st.st_gid, c.newGroup) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.newMode) << c.what;
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"theirs.txt"}) << c.what;
  }
  EXPECT_TRUE(NobodysCopiesAre("", std::nullopt));
}

// A rewrite in place killed half-way (here by the file size limit's signal,
// after the old content was overwritten) leaves a copy of the old content in
// the state folder, for the next start to offer back.
TEST_F(SafeFileTest, KilledRewriteInPlaceLeavesACopyOfTheOldContent) {
  fs::create_directory(dir.Path() / "ro");
  const std::string path = dir.File("ro/r.txt");
  std::string old;
  for (int i = 0; i < 100; ++i) old += "old line " + std::to_string(i) + "\r\n";
  WriteBytes(path, old);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0555), 0);

  EXPECT_FALSE(test::RunUnprivileged([&] {
    SaveUnderASizeLimit(path);
    return true;
  }));
  EXPECT_NE(ReadBytes(path), old) << "the kill was to come after the old content was overwritten";
  EXPECT_TRUE(NobodysCopiesAre(path, old));
  EXPECT_EQ(Entries(dir.Path() / "ro"), std::vector<std::string>{"r.txt"});
  ::chmod(dir.File("ro").c_str(), 0755);
}

// Where the old content cannot be kept aside, the file is not rewritten at all.
TEST_F(SafeFileTest, RewriteWithoutACopyOfTheOldContentIsRefused) {
  fs::create_directory(dir.Path() / "ro");
  const std::string path = dir.File("ro/r.txt");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0555), 0);
  // A state folder in which nobody may make nothing.
  ::setenv("XDG_STATE_HOME", dir.File("ro").c_str(), 1);

  EXPECT_TRUE(test::RunUnprivileged([&] {
    try {
      ReplaceFileContents(path, "new\r\n");
      return false;
    } catch (const EInOutError& e) {
      const std::string text = SjisToUtf8(e.what());
      // The cause too: the folder that could not be made, and why.
      return text.find("元の内容の控えを残せないため書き換えません") != std::string::npos &&
             text.find(path) != std::string::npos &&
             text.find(dir.File("ro/zecon") + ": " + std::strerror(EACCES)) != std::string::npos;
    }
  }));
  EXPECT_EQ(ReadBytes(path), "old\r\n");
  ::chmod(dir.File("ro").c_str(), 0755);
}

// A rewrite in place killed at each step of keeping the old content aside,
// and once its new content is on disk but its copy still there: the file is
// whole (old or new), and no copy is offered that would put the old content
// back over a finished rewrite or a whole file.
TEST_F(SafeFileTest, AKillAtEachStepOfARewriteInPlaceLeavesAWholeFileAndNoCopyToPutBack) {
  fs::create_directory(dir.Path() / "ro");
  const std::string path = dir.File("ro/r.txt");
  ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0777), 0);
  struct Case {
    TRecoveryStep step;
    const char* after;
  } cases[] = {{TRecoveryStep::WriteHeader, "old\r\n"},
               {TRecoveryStep::WriteContent, "old\r\n"},
               {TRecoveryStep::SyncCopy, "old\r\n"},
               {TRecoveryStep::NameCopy, "old\r\n"},
               {TRecoveryStep::DropCopy, "the new content\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0777), 0);
    WriteBytes(path, "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0555), 0);
    EXPECT_FALSE(test::RunUnprivileged([&] {
      test::KillAtCall(CallOf(c.step));
      return Saves(path, "the new content\r\n");
    })) << "the kill point was not reached";
    EXPECT_EQ(ReadBytes(path), c.after);
    EXPECT_TRUE(NobodysCopiesAre(path, std::nullopt));
    // What is left of the copy goes: a leftover at the next start, a copy
    // with nothing to put back at its listing.
    EXPECT_TRUE(test::RunUnprivileged([] {
      RemoveUnfinishedRecoveryCopies();
      return true;
    }));
    EXPECT_TRUE(Entries(state.Path() / "zecon/recovery").empty());
  }
  ::chmod(dir.File("ro").c_str(), 0755);
}

// A step of keeping the old content aside that fails refuses the rewrite,
// naming the cause, and leaves the file and the state folder as they were.
TEST_F(SafeFileTest, AFailureToKeepTheOldContentAsideIsNamedAndTouchesNothing) {
  fs::create_directory(dir.Path() / "ro");
  const std::string path = dir.File("ro/r.txt");
  WriteBytes(path, "old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0555), 0);
  for (TRecoveryStep step : {TRecoveryStep::WriteHeader, TRecoveryStep::WriteContent, TRecoveryStep::SyncCopy,
                             TRecoveryStep::NameCopy}) {
    SCOPED_TRACE(static_cast<int>(step));
    EXPECT_TRUE(test::RunUnprivileged([&] {
      test::FailAtCall(CallOf(step), ENOSPC);
      try {
        ReplaceFileContents(path, "new\r\n");
        return false;
      } catch (const EInOutError& e) {
        const std::string text = SjisToUtf8(e.what());
        return text.find("元の内容の控えを残せないため書き換えません") != std::string::npos &&
               text.find(std::strerror(ENOSPC)) != std::string::npos;
      }
    }));
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_TRUE(Entries(state.Path() / "zecon/recovery").empty());
  }
  ::chmod(dir.File("ro").c_str(), 0755);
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

// A device, a FIFO or a socket standing where the file would be, named or
// through a link: the save is refused with the reason, and the node stays
// what it was (a save over /dev/null as root would put a regular file there).
TEST_F(SafeFileTest, ANodeThatIsNoRegularFileIsRefusedAndKept) {
  struct Node {
    const char* what;
    std::function<bool(const std::string&)> make;
  };
  const Node nodes[] = {
      {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
      {"socket",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         p.copy(address.sun_path, sizeof address.sun_path - 1);
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       }},
      // The same device as /dev/null, in the test's folder (only root may make one).
      {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  for (const Node& node : nodes) {
    for (const bool throughLink : {false, true}) {
      const std::string where = std::string(node.what) + (throughLink ? " through a link" : "");
      const std::string path = dir.File(node.what);
      if (!fs::exists(fs::symlink_status(path)) && !node.make(path)) {
        ASSERT_EQ(std::string(node.what), "device") << "cannot make the " << node.what;
        continue;  // not root: no device of our own
      }
      const struct stat before = Stat(path);
      const std::string named = throughLink ? dir.File(std::string("link-to-") + node.what) : path;
      if (throughLink) fs::create_symlink(path, named);
      try {
        ReplaceFileContents(named, "new\r\n");
        ADD_FAILURE() << where << ": saved";
      } catch (const EInOutError& e) {
        EXPECT_NE(SjisToUtf8(e.what()).find(kNotARegularFileText), std::string::npos) << where << ": " << e.what();
      }
      const struct stat after = Stat(path);
      EXPECT_EQ(after.st_ino, before.st_ino) << where;
      EXPECT_EQ(after.st_mode, before.st_mode) << where;
      if (throughLink) {
        EXPECT_TRUE(fs::is_symlink(named)) << where;
      }
    }
  }
  for (const std::string& name : Entries(dir.Path())) EXPECT_NE(name.rfind(".zecon-save-", 0), 0u) << name;
}

}  // namespace
}  // namespace zecon
