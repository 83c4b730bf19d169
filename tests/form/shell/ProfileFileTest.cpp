// SPDX-License-Identifier: GPL-3.0-or-later
// The private profile file: reading by section and key, integer values,
// one-key writes that leave the rest of the file byte for byte, and writes
// that fail without harming the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/files/Errors.h"
#include "core/files/WholeFile.h"
#include "core/settings/PortPaths.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/ProfileText.h"
#include "support/Environment.h"
#include "support/FormFixture.h"
#include "support/Files.h"
#include "support/Unprivileged.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::TempDir;

using test::ReadBytes;
using test::WriteBytes;

// Sorted because directory_iterator promises no order, so a test can compare the whole listing
// with an expected list and notice a leftover temporary file.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test its own temporary folder and a ProfileFile on a path in it where nothing exists
// yet; a test that needs a file writes it first. The members are initialized in the order they are
// declared, so dir must stay above path, and path above profile.
class ProfileFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("ZeCon.ini");
  ProfileFile profile{path};
};

// "ソニー" in CP932: its bytes include 5C ("\") and 5B ("[") as second bytes.
const std::string kSony = "\x83\x5c\x83\x6a\x81\x5b";

// One ProfileFile object reads all rows while the file changes under it, so a row passes only if
// the read sees the file as it is now. A result kept from an earlier read would show the previous
// row's value.
TEST_F(ProfileFileTest, ReadsStringsAsTheOldPlatformDid) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, so that the row with a NUL inside its value keeps
    // the bytes after it.
    std::string file;
    std::string section, key;
    // Counts a terminating NUL, as a C buffer size would: with 5, "ABCDEFGHIJ" comes back as
    // "ABCD", and with 1 nothing is left. The default is cut the same way, so "dflt" with 3 gives
    // "df".
    std::size_t size;
    // "dflt" means the key was not found, while an empty string means it was found without a
    // value. No row stores "dflt" itself, so the two cannot be confused.
    std::string expected;
  } cases[] = {
      {"plain", "[Com]\r\nPort=3\r\n", "Com", "Port", 256, "3"},
      {"section and key in any case", "[cOM]\r\nPORT=3\r\n", "Com", "port", 256, "3"},
      {"CP932 bytes kept", "[Maker]\r\nTV=" + kSony + "\r\n", "Maker", "TV", 256, kSony},
      {"section name with CP932 bytes", "[" + kSony + "]\r\nk=v\r\n", kSony, "k", 256, "v"},
      {"blanks around key and value", "[Maker]\r\n  TV \t=  A B \t\r\n", "Maker", "TV", 256, "A B"},
      {"LF line ends", "[Com]\nSound=1\n", "Com", "Sound", 256, "1"},
      {"no line end at all", "[Com]\r\nSound=1", "Com", "Sound", 256, "1"},
      {"indented section", "  [Com]  \r\nSound=1\r\n", "Com", "Sound", 256, "1"},
      {"empty value", "[Com]\r\nFile=\r\n", "Com", "File", 256, ""},
      {"equals sign in value", "[Com]\r\nFile=a=b\r\n", "Com", "File", 256, "a=b"},
      {"double quotes taken off", "[Com]\r\nFile=\" a b \"\r\n", "Com", "File", 256, " a b "},
      {"single quotes taken off", "[Com]\r\nFile='a b'\r\n", "Com", "File", 256, "a b"},
      {"one pair of quotes only", "[Com]\r\nFile=\"\"a\"\"\r\n", "Com", "File", 256, "\"a\""},
      {"quotes that do not match stay", "[Com]\r\nFile=\"a b'\r\n", "Com", "File", 256, "\"a b'"},
      {"a lone quote stays", "[Com]\r\nFile=\"\r\n", "Com", "File", 256, "\""},
      {"quotes inside stay", "[Com]\r\nFile=a \"b\" c\r\n", "Com", "File", 256, "a \"b\" c"},
      {"first of two keys", "[Com]\r\nPort=2\r\nPort=4\r\n", "Com", "Port", 256, "2"},
      {"second section of a name is not read",
       "[Com]\r\na=1\r\n[Font]\r\n[com]\r\nPort=4\r\n", "Com", "Port", 256, "dflt"},
      {"first section of a name is read", "[Com]\r\nPort=2\r\n[com]\r\nPort=4\r\n", "Com", "Port", 256, "2"},
      {"value cut to size - 1", "[Com]\r\nFile=ABCDEFGHIJ\r\n", "Com", "File", 5, "ABCD"},
      {"size 1 leaves nothing", "[Com]\r\nFile=ABC\r\n", "Com", "File", 1, ""},
      {"NUL ends a value", "[Com]\r\nFile=ab\0cd\r\n"s, "Com", "File", 256, "ab"},
      {"missing key", "[Com]\r\nPort=3\r\n", "Com", "File", 256, "dflt"},
      {"missing section", "[Com]\r\nPort=3\r\n", "Font", "Port", 256, "dflt"},
      {"key of another section", "[Com]\r\nSize=9\r\n[Font]\r\n", "Font", "Size", 256, "dflt"},
      {"key before any section", "Port=3\r\n[Com]\r\n", "Com", "Port", 256, "dflt"},
      {"comment line", "[Com]\r\n;Port=3\r\n", "Com", "Port", 256, "dflt"},
      {"line without equals", "[Com]\r\nPort\r\n", "Com", "Port", 256, "dflt"},
      {"section name is not a prefix", "[Comment]\r\nPort=3\r\n", "Com", "Port", 256, "dflt"},
      {"default cut to size - 1", "", "Com", "File", 3, "df"},
      {"UTF-8 BOM before the first section", "\xEF\xBB\xBF[Com]\r\nPort=3\r\n", "Com", "Port", 256, "3"},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.file);
    EXPECT_EQ(profile.GetPrivateProfileString(c.section, c.key, "dflt", c.size), c.expected) << c.what;
  }
}

// Reading must not create the file: the last check would catch a read that opened it for writing.
TEST_F(ProfileFileTest, MissingFileGivesDefaults) {
  EXPECT_EQ(profile.GetPrivateProfileString("Com", "File", "*.txt"), "*.txt");
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 1), 1);
  EXPECT_FALSE(fs::exists(path));
}

// A value that is there but has no leading digits gives 0, not the default: "abc" and "-" give 0.
// The default 99 comes back for an empty value and for a missing key. Reading stops at the first
// character that does not fit, so "0x10" gives 0 and "3 4" gives 3, and numbers too large for an
// int stop at INT_MAX or INT_MIN.
TEST_F(ProfileFileTest, ReadsIntegersFromLeadingDigits) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"7", 7},     {"abc", 0},   {" 3", 3},          {"", 99},        {"12abc", 12}, {"-2", -2},
      {"+4", 4},    {"3 4", 3},   {"0x10", 0},        {"-", 0},        {"007", 7},
      {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    WriteBytes(path, std::string("[Com]\r\nPort=") + c.value + "\r\n");
    EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 99), c.expected) << "'" << c.value << "'";
  }
  // The section without the key, as opposed to the empty value in the table: both give the
  // default.
  WriteBytes(path, "[Com]\r\n");
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 99), 99);
}

// Neither "a" nor "a/b" exists, so the write has to make both levels. In a new file the section
// header comes first, without the blank line that separates a section added to existing text.
TEST_F(ProfileFileTest, WriteCreatesFolderFileAndSection) {
  ProfileFile nested(dir.File("a/b/ZeCon.ini"));
  ASSERT_TRUE(nested.WritePrivateProfileString("Com", "Port", "3"));
  EXPECT_EQ(ReadBytes(dir.File("a/b/ZeCon.ini")), "[Com]\r\nPort=3\r\n");
}

// Each row is checked twice: the exact bytes on disk, then the value read back, so that the
// quoting done by the write is undone by the read.
TEST_F(ProfileFileTest, WriteEditsOneKeyAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::string before;
    std::string section, key, value;
    // A replaced line is written anew from the key as the file spells it: "  port = 1 " set to 5
    // becomes "port=5", without its indent and blanks. Added lines take the file's own line end. A
    // lone CR does not end a line, so "Port=1\r" first gets a full CRLF and then "File=x". Quotes
    // go around a value that reading would otherwise change: " A " would lose its blanks and 'A'
    // its quotes, while "A' has no matching pair to lose and is written bare.
    std::string after;
  } cases[] = {
      {"replace, keeping the key's spelling",
       "; ZeCon\r\n[Com]\r\n  port = 1 \r\nFile=" + kSony + ".txt\r\n\r\n[Font]\r\nname=System\r\n",
       "COM", "Port", "5",
       "; ZeCon\r\n[Com]\r\nport=5\r\nFile=" + kSony + ".txt\r\n\r\n[Font]\r\nname=System\r\n"},
      {"add to a section, before the blank line that ends it",
       "[Com]\r\nPort=1\r\n\r\n[Font]\r\nSize=9\r\n", "Com", "File", "a.txt",
       "[Com]\r\nPort=1\r\nFile=a.txt\r\n\r\n[Font]\r\nSize=9\r\n"},
      {"add a section at the end", "[Com]\r\nPort=1\r\n", "Maker", "TV", kSony,
       "[Com]\r\nPort=1\r\n\r\n[Maker]\r\nTV=" + kSony + "\r\n"},
      {"LF file gets LF lines", "[Com]\nPort=1\n", "Font", "Size", "10",
       "[Com]\nPort=1\n\n[Font]\nSize=10\n"},
      {"LF file, replaced line keeps LF", "[Com]\nPort=1\nSound=0\n", "Com", "Port", "2",
       "[Com]\nPort=2\nSound=0\n"},
      {"last line without a line end", "[Com]\r\nPort=1", "Com", "File", "x",
       "[Com]\r\nPort=1\r\nFile=x\r\n"},
      {"last line stopped by a lone CR", "[Com]\r\nPort=1\r", "Com", "File", "x",
       "[Com]\r\nPort=1\r\r\nFile=x\r\n"},
      {"section header as the last line", "[Com]", "Com", "Port", "2", "[Com]\r\nPort=2\r\n"},
      {"empty value", "[Maker]\r\nTV=ABC\r\n", "Maker", "TV", "", "[Maker]\r\nTV=\r\n"},
      {"key before any section is not the section's", "Port=9\r\n[Com]\r\n", "Com", "Port", "2",
       "Port=9\r\n[Com]\r\nPort=2\r\n"},
      {"only the first section of a name is written", "[Com]\r\nPort=1\r\n\r\n[com]\r\nFile=x\r\n",
       "Com", "File", "y", "[Com]\r\nPort=1\r\nFile=y\r\n\r\n[com]\r\nFile=x\r\n"},
      {"blanks at the ends are kept within quotes", "[Maker]\r\nTV=A\r\n", "Maker", "TV", " A ",
       "[Maker]\r\nTV=\" A \"\r\n"},
      {"a quoted value keeps its quotes", "[Maker]\r\n", "Maker", "TV", "'A'", "[Maker]\r\nTV=\"'A'\"\r\n"},
      {"quotes that do not match are written as they are", "[Maker]\r\n", "Maker", "TV", "\"A'",
       "[Maker]\r\nTV=\"A'\r\n"},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.before);
    // Stops at the first refused write, since the two checks below would then compare a file that
    // was not edited.
    ASSERT_TRUE(profile.WritePrivateProfileString(c.section, c.key, c.value)) << c.what;
    EXPECT_EQ(ReadBytes(path), c.after) << c.what;
    EXPECT_EQ(profile.GetPrivateProfileString(c.section, c.key, "dflt"), c.value) << c.what;
  }
}

TEST_F(ProfileFileTest, EveryByteOfAValueRoundTrips) {
  // All bytes but CR, LF and NUL, with the blanks inside where trimming
  // cannot touch them.
  std::string value = "<";
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end. It starts at 1 to leave out NUL. The 253 bytes that remain and the two brackets make a
  // value of 255 bytes.
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') value += static_cast<char>(b);
  value += ">";
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "05RAM", value));
  // The size is given so that the value cannot be cut: 255 bytes and the NUL need 256, well below
  // 1024.
  EXPECT_EQ(profile.GetPrivateProfileString("Comment", "05RAM", "", 1024), value);
  // A second key in the same section makes the write go through the line holding all those bytes,
  // and the check below shows that it carried them over unchanged.
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "06RAM", "x"));
  EXPECT_EQ(profile.GetPrivateProfileString("Comment", "05RAM", "", 1024), value);
}

// A write must refuse an entry that would come back as something else or alter the file's
// structure, and refuse it before touching the file.
TEST_F(ProfileFileTest, RefusesEntriesThatWouldNotReadBack) {
  WriteBytes(path, "[Com]\r\nFile=a.txt\r\n");
  struct Case {
    // A line end in the value would start a new line, here even a second [Com] with its own Port,
    // and a NUL would end the value early. "Fi=le" would read back as key "Fi", ";File" as a
    // comment, "[File" as a section header, and " File" would lose its blank. "Co]m" would end at
    // its first "]", and the final 81 in "Com\x81" is a lead byte that would take the closing "]"
    // as its second byte.
    std::string section, key, value;
  } cases[] = {
      {"Com", "File", "a\r\n[Com]\r\nPort=7"}, {"Com", "File", "a\nb"},
      {"Com", "File", "a\0b"s}, {"Com", "", "x"},
      {"Com", "Fi=le", "x"},                   {"Com", ";File", "x"},
      {"Com", "[File", "x"},                   {"Com", " File", "x"},
      {"", "File", "x"},                       {"Co]m", "File", "x"},
      {"Com\n", "File", "x"},                  {"Com\x81", "File", "x"},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(profile.WritePrivateProfileString(c.section, c.key, c.value)) << c.section << "/" << c.key;
  // Compared once after all the rows: any refused entry that still reached the file would show
  // here.
  EXPECT_EQ(ReadBytes(path), "[Com]\r\nFile=a.txt\r\n");
}

TEST_F(ProfileFileTest, WriteLeavesNoTemporaryFileAndKeepsPermissions) {
  WriteBytes(path, "[Com]\r\nPort=1\r\n");
  // A mode without group and other access, so that a replacement file created with the common 0644
  // would be noticed below.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  // The first round writes the value that is already there, the others change it. Several writes
  // in a row also give a temporary file several chances to be left behind.
  for (int port = 1; port <= 5; ++port)
    ASSERT_TRUE(profile.WritePrivateProfileString("Com", "Port", std::to_string(port)));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"ZeCon.ini"});
  // The word struct is needed because the function stat hides the type of the same name.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The write has to land in the link's target. Renaming a new file over the path itself would
// replace the link with a regular file and leave the real one at Port=1, which the last two checks
// would both show.
TEST_F(ProfileFileTest, WritesThroughASymbolicLink) {
  fs::create_directory(dir.Path() / "dotfiles");
  std::string real = dir.File("dotfiles/ZeCon.ini");
  WriteBytes(real, "[Com]\r\nPort=1\r\n");
  fs::create_symlink(real, path);
  ASSERT_TRUE(profile.WritePrivateProfileString("Com", "Port", "4"));
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(ReadBytes(real), "[Com]\r\nPort=4\r\n");
}

// A regular file stands where the parent folder should be, so the folder cannot be made. The write
// reports this by returning false, the read falls back to its default, and the file in the way
// keeps its content.
TEST_F(ProfileFileTest, FolderThatCannotBeCreatedFailsCleanly) {
  WriteBytes(dir.File("notafolder"), "x");
  ProfileFile blocked(dir.File("notafolder/ZeCon.ini"));
  EXPECT_FALSE(blocked.WritePrivateProfileString("Com", "Port", "3"));
  EXPECT_EQ(blocked.GetPrivateProfileInt("Com", "Port", 1), 1);
  EXPECT_EQ(ReadBytes(dir.File("notafolder")), "x");
}

TEST_F(ProfileFileTest, UnreadableFileIsNotReplaced) {
  // A folder where the file should be: it cannot be read, so it must not be
  // replaced by a file holding only the new key.
  fs::create_directory(path);
  // Gives the folder something to lose, so that clearing it away to make room for a settings file
  // would be noticed.
  WriteBytes(path + "/keep", "x");
  EXPECT_FALSE(profile.WritePrivateProfileString("Com", "Port", "3"));
  EXPECT_EQ(ReadBytes(path + "/keep"), "x");
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 1), 1);
}

// A pipe where the file should be (read without waiting for a writer) and a
// file larger than any settings file: the keys read as their defaults, and a
// write refuses, naming the limit, rather than replace what it could not read.
TEST_F(ProfileFileTest, APipeOrAFileOverTheLimitReadsAsDefaultsAndIsNotReplaced) {
  // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 1), 1);
  EXPECT_FALSE(profile.WritePrivateProfileString("Com", "Port", "3"));
  EXPECT_TRUE(fs::is_fifo(path));
  // The pipe must go before the next WriteBytes, which would otherwise write into it instead of
  // making a regular file.
  fs::remove(path);

  WriteBytes(path, "[Com]\r\nPort=3\r\n");
  // Grows the file to one byte over the limit, filled with NULs, while its start stays a valid
  // section with Port=3.
  fs::resize_file(path, kProfileFileLimit + 1);
  // The default 1 rather than 3 shows that the file is refused as a whole and not read up to the
  // limit.
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 1), 1);
  try {
    // WritePrivateProfileString reports failure as false; this call throws, so the message can be
    // checked too.
    profile.WriteProfileEntries({{"Com", "Port", "4"}});
    ADD_FAILURE() << "written";
  } catch (const EInOutError& e) {
    // The message is in Shift-JIS and is converted before the limit's digits are looked for in it.
    EXPECT_NE(SjisToUtf8(e.what()).find(std::to_string(kProfileFileLimit)), std::string::npos) << e.what();
  }
  EXPECT_EQ(fs::file_size(path), kProfileFileLimit + 1);
  // "[Com]\r\n" is 7 bytes and "Port=3\r\n" is 8, so 15 bytes cover the original text before the
  // NULs.
  EXPECT_EQ(ReadBytes(path).substr(0, 15), "[Com]\r\nPort=3\r\n");
}

TEST_F(ProfileFileTest, FailedWriteKeepsTheOldFile) {
  // A full disk, simulated by a file size limit (which binds root too): the
  // new file cannot be written, so the old one must stay whole.
  const std::string old = "[Com]\r\nPort=1\r\nFile=" + std::string(40, 'a') + "\r\n";
  WriteBytes(path, old);
  rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, the write
  // fails with an error that the code under test can handle.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The old file is 62 bytes and the new one would be 82, so the new content cannot be written
  // whole. Only the soft limit is lowered, since a process without privileges could not raise the
  // hard one again.
  small.rlim_cur = old.size();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the signal handler are back, so that
  // neither affects the test's own output or the tests that follow.
  bool written = profile.WritePrivateProfileString("Com", "File", std::string(60, 'b'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"ZeCon.ini"});
}

// A read-only folder (a settings folder kept by an administrator): a file
// that may be written is written in place; one that may not stays as it was.
TEST_F(ProfileFileTest, ReadOnlyFolderIsWrittenInPlaceWhereTheFileAllows) {
  WriteBytes(path, "[Com]\r\nPort=1\r\n");
  // Write permission for everyone, because the write below runs as another user than the file's
  // owner when the tests run as root.
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  // Without write permission on the folder no new file can be made beside the old one and renamed
  // over it. The mode goes back to 0755 near the end, as the entries could not be removed
  // otherwise.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  // The old content is kept aside meanwhile, in a state folder nobody may use.
  TempDir state;
  ASSERT_EQ(::chmod(state.Path().c_str(), 0777), 0);
  // Run without privileges because root is not held back by permission bits, and the write would
  // then succeed whatever the modes say.
  EXPECT_TRUE(test::RunUnprivileged([&] {
    ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    return profile.WritePrivateProfileString("Com", "Port", "2");
  }));
  EXPECT_EQ(ReadBytes(path), "[Com]\r\nPort=2\r\n");

  // Now neither the folder nor the file may be written, so no way is left and Port has to stay at
  // 2.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(test::RunUnprivileged([&] { return profile.WritePrivateProfileString("Com", "Port", "3"); }));
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(ReadBytes(path), "[Com]\r\nPort=2\r\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"ZeCon.ini"});
}

using EnvVar = test::ScopedEnv;

// Only an absolute XDG_CONFIG_HOME is followed. A relative or empty one counts as not set, and the
// path falls back to .config under HOME. Each block's variable lasts until the block ends, so the
// cases do not mix.
TEST(DefaultProfilePath, FollowsXdgConfigHome) {
  EnvVar home("HOME", "/home/someone");
  {
    EnvVar xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(DefaultProfilePath(), "/cfg/ZeCon.ini");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(DefaultProfilePath(), "/home/someone/.config/ZeCon.ini");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(DefaultProfilePath(), "/home/someone/.config/ZeCon.ini");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(DefaultProfilePath(), "/home/someone/.config/ZeCon.ini");
  }
}

TEST_F(ProfileFileTest, PortPathsComeFromThePortsSection) {
  // The resolver is made once, before the file exists, and used again after it is written. The
  // later checks pass only if it looks into the profile at each call.
  auto resolve = [resolver = PortSettingsOf(profile)](const std::string& name) { return resolver(name).Device; };
  EXPECT_EQ(resolve("COM1"), "/dev/ttyS0");
  EXPECT_EQ(resolve("COM5"), "/dev/ttyS4");
  EXPECT_EQ(resolve("COM6"), "");
  // The port name itself must match in case, unlike the key in the file: "com3=" below does set
  // COM3.
  EXPECT_EQ(resolve("com1"), "");
  WriteBytes(path, "[Ports]\r\nCOM2=/dev/ttyUSB0\r\ncom3=/tmp/zeku17\r\nCOM4=\r\nCOM6=/dev/x\r\n");
  EXPECT_EQ(resolve("COM1"), "/dev/ttyS0");
  EXPECT_EQ(resolve("COM2"), "/dev/ttyUSB0");
  EXPECT_EQ(resolve("COM3"), "/tmp/zeku17");
  // A key with no value counts as no setting, so the built-in device stays: COM4 maps to ttyS3,
  // one less than its number.
  EXPECT_EQ(resolve("COM4"), "/dev/ttyS3");
  // The file does have a COM6 key, but COM6 is not one of the port names, so the key is ignored.
  EXPECT_EQ(resolve("COM6"), "");
}

TEST_F(ProfileFileTest, EachPortsHandshakeIsOffOnlyForNone) {
  EXPECT_EQ(PortHandshake(profile, "COM1"), THandshake::CtsDsr) << "no file";
  // "none" turns the handshake off in any case. Another word such as "off", or no value, leaves it
  // on, and so does COM6, whose key is not read because it is not a port name.
  WriteBytes(path,
             "[Ports]\r\nCOM1Handshake=none\r\nCOM2Handshake=None\r\nCOM3Handshake=cts-dsr\r\n"
             "COM4Handshake=off\r\nCOM5Handshake=\r\nCOM6Handshake=none\r\n");
  const struct {
    const char* name;
    THandshake handshake;
  } cases[] = {
      {"COM1", THandshake::None},   {"COM2", THandshake::None},   {"COM3", THandshake::CtsDsr},
      {"COM4", THandshake::CtsDsr}, {"COM5", THandshake::CtsDsr}, {"COM6", THandshake::CtsDsr},
  };
  const auto resolve = [resolver = PortSettingsOf(profile)](const std::string& name) { return resolver(name).Handshake; };
  for (const auto& c : cases) {
    // The direct reading and the resolver's must agree, so that both ways to a port's settings
    // give the same handshake.
    EXPECT_EQ(PortHandshake(profile, c.name), c.handshake) << c.name;
    EXPECT_EQ(resolve(c.name), c.handshake) << c.name;
  }
}

TEST_F(ProfileFileTest, ThePortChoicesAreWrittenToThePortsSectionAtOnce) {
  WriteBytes(path, "[Com]\r\nPort=2\r\n");
  EXPECT_TRUE(WritePortPath(profile, "COM2", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600ABCD-if00-port0"));
  EXPECT_TRUE(WritePortHandshake(profile, "COM2", THandshake::None));
  EXPECT_EQ(PortPath(profile, "COM2"), "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600ABCD-if00-port0");
  EXPECT_EQ(PortHandshake(profile, "COM2"), THandshake::None);
  // The new section goes after a blank line at the end and [Com] stays as it was. The second write
  // finds [Ports] already there and adds its key to it.
  EXPECT_EQ(ReadBytes(path), "[Com]\r\nPort=2\r\n\r\n[Ports]\r\nCOM2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600ABCD-if00-port0\r\n"
                             "COM2Handshake=none\r\n");
  EXPECT_TRUE(WritePortHandshake(profile, "COM2", THandshake::CtsDsr));
  EXPECT_EQ(PortHandshake(profile, "COM2"), THandshake::CtsDsr);

  // Only the five port names have keys there.
  const std::string before = ReadBytes(path);
  EXPECT_FALSE(WritePortPath(profile, "COM6", "/dev/ttyS5"));
  EXPECT_FALSE(WritePortHandshake(profile, "com1", THandshake::None));
  // Both names are refused, one for its number and one for its case, without a byte written.
  EXPECT_EQ(ReadBytes(path), before);
}

TEST(ProfileText, SplitsAnyBytesIntoLinesThatCoverTheText) {
  // Holds the awkward cases together: a BOM, a lead byte before "]", a line with no key, a NUL and
  // a last line without a line end. The s suffix keeps the text whole past the NUL.
  const std::string text = "\xEF\xBB\xBF[a]\r\n\x81]b\r\n[\x81]]x\n=v\n;c\r\n\0\r\nk=v"s;
  std::string joined;
  // Each line's text includes its line end, so joining the lines must give the input back with
  // nothing lost or doubled.
  for (const ProfileLine& line : SplitProfile(text)) joined += line.text;
  EXPECT_EQ(joined, text);
  // "\x81]" is one double-byte character, so the section name runs on to the
  // "]" after it.
  EXPECT_EQ(FindProfileValue("[\x81]]\r\nk=v\r\n", "\x81]", "k"), std::optional<std::string_view>("v"));
}

}  // namespace
}  // namespace zecon
