// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading with a limit: what is no regular file is refused before
// a byte is read (a pipe without writer does not hang), a file over the limit
// is refused with the limit named, and one at the limit reads whole.
#include "core/files/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/FormFixture.h"
#include "support/Files.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(WholeFileTest, WhatIsNoRegularFileOrTooLargeIsRefusedWithItsReason) {
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  test::WriteBytes(dir.File("big"), std::string(101, 'x'));
  struct Case {
    std::string path;
    TReadRefusal refusal;
    int error;
    std::string inText;  // UTF-8, part of what()
  } cases[] = {
      {"/dev/zero", TReadRefusal::NotARegularFile, 0, kNotARegularFileText},
      {dir.File("fifo"), TReadRefusal::NotARegularFile, 0, kNotARegularFileText},
      {dir.File("folder"), TReadRefusal::NotARegularFile, EISDIR, kNotARegularFileText},
      {dir.File("big"), TReadRefusal::TooLarge, 0, "ファイルが上限の 100 バイトを超えています"},
      {dir.File("missing"), TReadRefusal::CannotOpen, ENOENT, "ファイルを開けません"},
  };
  for (const Case& c : cases) {
    try {
      ReadWholeFile(c.path, 100);
      ADD_FAILURE() << c.path << " was read";
    } catch (const EFileReadError& e) {
      EXPECT_EQ(e.Refusal, c.refusal) << c.path;
      EXPECT_EQ(e.Error, c.error) << c.path;
      EXPECT_EQ(e.FileName, c.path);
      const std::string text = SjisToUtf8(e.what());
      EXPECT_NE(text.find(c.inText), std::string::npos) << text;
      EXPECT_NE(text.find(c.path), std::string::npos) << text;
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
}

TEST_F(WholeFileTest, AFileAtTheLimitReadsWholeAndAMissingOneIsNoFile) {
  const std::string bytes("line\r\n\0\x1a", 8);
  test::WriteBytes(dir.File("f"), bytes);
  EXPECT_EQ(ReadWholeFile(dir.File("f"), bytes.size()), bytes);
  EXPECT_EQ(ReadWholeFileIfExists(dir.File("f"), bytes.size()), bytes);
  EXPECT_EQ(ReadWholeFileIfExists(dir.File("missing"), 10), std::nullopt);
  EXPECT_EQ(ReadWholeFileIfExists(dir.File("f/below-a-file"), 10), std::nullopt);
  EXPECT_THROW(ReadWholeFileIfExists("/dev/zero", 10), EFileReadError);
}

// A file whose size says nothing of its content (as files of /proc): the
// count of bytes read stops it at the limit all the same.
TEST_F(WholeFileTest, ContentBeyondTheSizeItClaimsIsCountedToo) {
  const std::string status = "/proc/self/status";
  if (!fs::exists(status)) GTEST_SKIP() << "no /proc";
  EXPECT_THROW(ReadWholeFile(status, 10), EFileReadError);
  EXPECT_GT(ReadWholeFile(status, 1 << 20).size(), 10u);
}

}  // namespace
}  // namespace zecon
