// SPDX-License-Identifier: GPL-3.0-or-later
// Copies kept in the state folder: written whole, listed only when nobody
// holds them, read back byte for byte, and a folder of someone else's refused.
#include "core/files/RecoveryCopies.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/Errors.h"
#include "support/FormFixture.h"
#include "support/Environment.h"
#include "support/Files.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace zecon
