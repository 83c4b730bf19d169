// SPDX-License-Identifier: GPL-3.0-or-later
// Copies kept in the state folder: written whole, listed only when nobody
// holds them, read back byte for byte, and a folder of someone else's refused;
// a kill or a failure at each step of keeping one, and the folder reached
// through links and made where missing.
#include "core/files/RecoveryCopies.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files/Errors.h"
#include "core/text/Cp932.h"
#include "support/CallFaults.h"
#include "support/Environment.h"
#include "support/FormFixture.h"
#include "support/Files.h"
#include "support/RecoverySteps.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;
using test::CallOf;
using test::TRecoveryStep;

// Keeps a copy of `content` in a child process that is killed at `step`, or,
// with none, by the file size limit (4,096 bytes) while the content is
// written. True when the child was killed.
bool KilledWhileKeeping(std::optional<TRecoveryStep> step, TRecoveryKind kind, const std::string& file,
                        const std::string& content) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (step) {
      test::KillAtCall(CallOf(*step));
    } else {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit small{};
      ::getrlimit(RLIMIT_FSIZE, &small);
      small.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    try {
      RecoveryCopy::Keep(kind, file, content);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

class RecoveryCopiesTest : public ::testing::Test {
 protected:
  test::StateFolder dir;
};

TEST_F(RecoveryCopiesTest, AKeptCopyIsListedOnceReleasedAndReadsBackByteForByte) {
  // A name with a line break and bytes that are no UTF-8, content with NULs.
  const std::string name = "/tmp/odd\nname\x82\xa0.txt";
  const std::string content("line 1\r\n\0\x1a tail", 16);
  {
    RecoveryCopy copy = RecoveryCopy::Keep(TRecoveryKind::Rewrite, name, content);
    struct stat st {};
    ASSERT_EQ(::stat(RecoveryFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Held by a running program (this one, through another descriptor): not offered.
    EXPECT_TRUE(PendingRecoveryCopies().empty());
  }
  const auto pending = PendingRecoveryCopies();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].Kind, TRecoveryKind::Rewrite);
  EXPECT_EQ(pending[0].FileName, name);
  EXPECT_EQ(RecoveryCopyContents(pending[0]), content);
  DropRecoveryCopy(pending[0]);
  EXPECT_TRUE(PendingRecoveryCopies().empty());
}

TEST_F(RecoveryCopiesTest, ADroppedCopyLeavesNothingAndOtherFilesAreIgnored) {
  RecoveryCopy::Keep(TRecoveryKind::Unsaved, "a.txt", "x").Drop();
  const std::string folder = RecoveryFolder();
  test::WriteBytes(folder + "/unsaved-1-broken", "not a copy");
  test::WriteBytes(folder + "/notes.txt", "ZeCon recovery 1\nkind unsaved\nfile 61\n\nx");
  EXPECT_TRUE(PendingRecoveryCopies().empty());
}

TEST_F(RecoveryCopiesTest, CopiesAreListedOldestFirst) {
  RecoveryCopy::Keep(TRecoveryKind::Unsaved, "new.txt", "2");
  RecoveryCopy::Keep(TRecoveryKind::Unsaved, "old.txt", "1");
  const auto before = PendingRecoveryCopies();
  ASSERT_EQ(before.size(), 2u);
  for (const TRecoveryEntry& entry : before) {
    const auto when = entry.FileName == "old.txt" ? fs::file_time_type::clock::now() - std::chrono::hours(2)
                                                   : fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(entry.CopyPath, when);
  }
  const auto pending = PendingRecoveryCopies();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].FileName, "old.txt");
  EXPECT_EQ(pending[1].FileName, "new.txt");
}

TEST_F(RecoveryCopiesTest, AStateFolderThatIsALinkOrSomeoneElsesIsRefused) {
  fs::create_directories(dir.Path() / "elsewhere");
  fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "zecon");
  EXPECT_THROW(RecoveryCopy::Keep(TRecoveryKind::Unsaved, "a.txt", "x"), EInOutError);
  EXPECT_TRUE(PendingRecoveryCopies().empty());
  EXPECT_TRUE(fs::is_empty(dir.Path() / "elsewhere"));

  if (::geteuid() != 0) return;  // only root can give a folder to another user
  fs::remove(dir.Path() / "zecon");
  fs::create_directory(dir.Path() / "zecon");
  ASSERT_EQ(::chown((dir.Path() / "zecon").c_str(), 65534, 65534), 0);
  EXPECT_THROW(RecoveryCopy::Keep(TRecoveryKind::Unsaved, "a.txt", "x"), EInOutError);
}

// A kill at any step of keeping a copy leaves none under its own name, so
// nothing half-written is offered; the next start removes what is left and
// says what it was (its file once its header was written).
TEST_F(RecoveryCopiesTest, AKillWhileACopyIsKeptLeavesNoneToOfferAndTheLeftoverIsRemovedWithWhatItWas) {
  struct Case {
    const char* what;
    std::optional<TRecoveryStep> step;
    bool headerWritten;
  } cases[] = {
      {"size limit in the content", std::nullopt, true},
      {"before the header", TRecoveryStep::WriteHeader, false},
      {"before the content", TRecoveryStep::WriteContent, true},
      {"before the sync", TRecoveryStep::SyncCopy, true},
      {"before the rename", TRecoveryStep::NameCopy, true},
  };
  const std::string content(100000, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(KilledWhileKeeping(c.step, TRecoveryKind::Unsaved, "/data/registry.txt", content));
    EXPECT_TRUE(PendingRecoveryCopies().empty());
    const auto removed = RemoveUnfinishedRecoveryCopies();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Kind, TRecoveryKind::Unsaved);
    EXPECT_EQ(removed[0].FileName, c.headerWritten ? "/data/registry.txt" : "");
    EXPECT_TRUE(Entries(RecoveryFolder()).empty());
    EXPECT_TRUE(RemoveUnfinishedRecoveryCopies().empty());
  }
}

// A step that fails (an injected error, a file size limit without its
// signal) ends the keeping with that error and leaves nothing behind.
TEST_F(RecoveryCopiesTest, AFailedStepOfKeepingACopyIsReportedAndLeavesNothing) {
  for (TRecoveryStep step : {TRecoveryStep::WriteHeader, TRecoveryStep::WriteContent, TRecoveryStep::SyncCopy,
                             TRecoveryStep::NameCopy}) {
    SCOPED_TRACE(static_cast<int>(step));
    test::FailAtCall(CallOf(step), EIO);
    try {
      RecoveryCopy::Keep(TRecoveryKind::Rewrite, "a.txt", "old");
      ADD_FAILURE() << "kept all the same";
    } catch (const ERecoveryCopyError& e) {
      EXPECT_EQ(e.Error, EIO);
    }
    test::ClearCallFault();
    EXPECT_TRUE(Entries(RecoveryFolder()).empty());
  }
  // The file size limit as a full disk: the write fails with EFBIG.
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
      RecoveryCopy::Keep(TRecoveryKind::Rewrite, "a.txt", std::string(100000, 'x'));
    } catch (const ERecoveryCopyError& e) {
      ::_exit(e.Error == EFBIG ? 0 : 1);
    }
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(Entries(RecoveryFolder()).empty());
}

// A copy still being written belongs to its program: the removal at a start
// passes over it, and it is whole once named.
TEST_F(RecoveryCopiesTest, ACopyBeingWrittenIsNotTakenForALeftover) {
  std::vector<TRecoveryEntry> removedMeanwhile;
  bool listedMeanwhile = true;
  test::RunAtCall(CallOf(TRecoveryStep::NameCopy), [&] {
    removedMeanwhile = RemoveUnfinishedRecoveryCopies();
    listedMeanwhile = !PendingRecoveryCopies().empty();
  });
  RecoveryCopy::Keep(TRecoveryKind::Unsaved, "a.txt", "content");
  ASSERT_TRUE(test::CallFaultActed()) << "the copy was never renamed";
  test::ClearCallFault();
  EXPECT_TRUE(removedMeanwhile.empty());
  EXPECT_FALSE(listedMeanwhile);
  const auto pending = PendingRecoveryCopies();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(RecoveryCopyContents(pending[0]), "content");
}

// The copy of a rewrite is offered only while its file holds neither the
// new content (the rewrite finished) nor the old one (it never began).
TEST_F(RecoveryCopiesTest, ARewriteCopyIsOfferedOnlyWhileItsFileIsTorn) {
  const std::string file = (dir.Path() / "timer.txt").string();
  struct Case {
    const char* what;
    std::optional<std::string> now;
    bool offered;
  } cases[] = {
      {"finished", "new content\r\n", false},
      {"not begun", "old\r\n", false},
      {"torn", "new conold\r\n", true},
      {"torn short", "new", true},
      {"missing", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    if (c.now) test::WriteBytes(file, *c.now);
    RecoveryCopy::KeepBeforeRewrite(file, "old\r\n", "new content\r\n");
    const auto pending = PendingRecoveryCopies();
    ASSERT_EQ(pending.size(), c.offered ? 1u : 0u);
    if (c.offered) {
      EXPECT_EQ(RecoveryCopyContents(pending[0]), "old\r\n");
      DropRecoveryCopy(pending[0]);
    }
    EXPECT_TRUE(Entries(RecoveryFolder()).empty()) << "a copy with nothing to put back is removed";
  }
}

// $XDG_STATE_HOME, ~/.local and ~/.local/state may each be a link of the
// user's own to a folder elsewhere; a link of another user's there is
// refused, and nothing is written where it leads.
TEST_F(RecoveryCopiesTest, TheStateFolderIsReachedThroughTheUsersOwnLinksOnly) {
  struct Case {
    const char* what;
    const char* xdg;   // below the test's folder; nullptr: unset
    const char* link;  // the link, below the test's folder
  } cases[] = {
      {"$XDG_STATE_HOME", "state", "state"},
      {"~/.local", nullptr, "home/.local"},
      {"~/.local/state", nullptr, "home/.local/state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path top = dir.Path() / ("case" + std::to_string(&c - cases));
    const fs::path elsewhere = top / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories((top / c.link).parent_path());
    fs::create_directory_symlink(elsewhere, top / c.link);
    const std::string xdg = c.xdg ? (top / c.xdg).string() : "";
    test::ScopedEnv state("XDG_STATE_HOME", c.xdg ? xdg.c_str() : nullptr);
    test::ScopedEnv home("HOME", (top / "home").c_str());

    EXPECT_NO_THROW(RecoveryCopy::Keep(TRecoveryKind::Unsaved, "a.txt", "x"));
    const auto pending = PendingRecoveryCopies();
    ASSERT_EQ(pending.size(), 1u);
    const fs::path expected = elsewhere / (c.link == std::string("home/.local") ? "state/zecon/recovery" : "zecon/recovery");
    EXPECT_TRUE(fs::equivalent(fs::path(pending[0].CopyPath).parent_path(), expected))
        << pending[0].CopyPath;

    if (::geteuid() != 0) continue;  // only root can give a link to another user
    ASSERT_EQ(::lchown((top / c.link).c_str(), 65534, 65534), 0);
    try {
      RecoveryCopy::Keep(TRecoveryKind::Unsaved, "b.txt", "y");
      ADD_FAILURE() << "kept through another user's link";
    } catch (const EInOutError& e) {
      const std::string text = SjisToUtf8(e.what());
      EXPECT_NE(text.find("他のユーザーのシンボリックリンクはたどりません"), std::string::npos) << text;
      EXPECT_NE(text.find((top / c.link).string()), std::string::npos) << text;
    }
    EXPECT_TRUE(PendingRecoveryCopies().empty());
  }
}

// Folders missing on the way to the state folder are made, private.
TEST_F(RecoveryCopiesTest, MissingFoldersOnTheWayAreMadePrivate) {
  struct Case {
    const char* what;
    const char* xdg;  // below the test's folder; nullptr: unset
    std::vector<std::string> made;
  } cases[] = {
      {"$XDG_STATE_HOME", "a/b/c", {"a", "a/b", "a/b/c", "a/b/c/zecon", "a/b/c/zecon/recovery"}},
      {"~/.local/state", nullptr, {"h", "h/.local", "h/.local/state", "h/.local/state/zecon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path top = dir.Path() / ("case" + std::to_string(&c - cases));
    fs::create_directory(top);
    const std::string xdg = c.xdg ? (top / c.xdg).string() : "";
    test::ScopedEnv state("XDG_STATE_HOME", c.xdg ? xdg.c_str() : nullptr);
    test::ScopedEnv home("HOME", (top / "h").c_str());
    EXPECT_NO_THROW(RecoveryCopy::Keep(TRecoveryKind::Unsaved, "a.txt", "x"));
    for (const std::string& folder : c.made) {
      struct stat st {};
      ASSERT_EQ(::lstat((top / folder).c_str(), &st), 0) << folder;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(PendingRecoveryCopies().size(), 1u);
  }
}

}  // namespace
}  // namespace zecon
