// SPDX-License-Identifier: GPL-3.0-or-later
// The typed settings read by the window's rules, and the one reading of "COMn".
#include <gtest/gtest.h>

#include "core/link/ComPort.h"
#include "core/settings/ProgramSettings.h"
#include "support/Files.h"
#include "support/FormFixture.h"

namespace zecon {
namespace {

// The index counts from 0 while the names count from 1, so index 2 is "COM3". A name must match
// exactly: a leading zero, a trailing blank or small letters make it no port. The answer is then
// nullopt, as 0 would mean COM1.
TEST(ComPortTest, OnlyComOneToFiveAreNames) {
  EXPECT_EQ(ComPortIndex("COM1"), 0);
  EXPECT_EQ(ComPortIndex("COM5"), 4);
  for (const char* name : {"COM0", "COM6", "com1", "COM", "COM01", "COM1 ", "/dev/ttyS0", ""})
    EXPECT_EQ(ComPortIndex(name), std::nullopt) << name;
  EXPECT_EQ(ComPortName(2), "COM3");
}

// Goes through the defaults without a file, then the port's range, then the length rule for the
// file name.
TEST(ProgramSettingsTest, ReadsTheWindowsDefaultsRangeAndFileRule) {
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  const TProgramSettings none = ReadProgramSettings(profile);
  EXPECT_EQ(none.PortIndex, 0);
  EXPECT_FALSE(none.PortOutOfRange);
  EXPECT_EQ(none.File, "*.txt");
  EXPECT_EQ(none.FirstSend, 1);
  EXPECT_FALSE(none.DataFirst());
  EXPECT_EQ(none.FallbackPassword, "8065");

  // The file counts ports from 1 and PortIndex from 0, so "3" gives 2. Outside 1 to 5 the index
  // falls back to 0 and the flag tells this apart from a real COM1. "x" has no digits, reads as 0
  // and is out of range too.
  const struct {
    const char* port;
    int index;
    bool outOfRange;
  } ports[] = {{"3", 2, false}, {"5", 4, false}, {"7", 0, true}, {"0", 0, true}, {"x", 0, true}};
  for (const auto& p : ports) {
    test::WriteBytes(profile.Path(), std::string("[Com]\r\nPort=") + p.port + "\r\n");
    const TProgramSettings s = ReadProgramSettings(profile);
    EXPECT_EQ(s.PortIndex, p.index) << p.port;
    EXPECT_EQ(s.PortOutOfRange, p.outOfRange) << p.port;
  }

  // The lengths lie on both sides of the limit: 79 bytes are kept whole, while 80 and 89 give
  // "*.txt".
  for (std::size_t length : {79u, 80u, 89u}) {
    test::WriteBytes(profile.Path(), "[Com]\r\nFile=" + std::string(length, 'f') + "\r\nFirstSend=0\r\n");
    const TProgramSettings s = ReadProgramSettings(profile);
    // A name that is too long is replaced, not cut, because its first 79 bytes would name a
    // different file.
    EXPECT_EQ(s.File, length <= 79 ? std::string(length, 'f') : "*.txt") << length;
    // FirstSend=0 in the file turns DataFirst on; the default of 1 at the top leaves it off.
    EXPECT_TRUE(s.DataFirst());
  }
}

TEST(ProgramSettingsTest, TheMqttSectionIsReadWithLongPaths) {
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  EXPECT_EQ(ReadProgramSettings(profile).Mqtt.Url, "");
  // 601 bytes, far beyond the 79 allowed for the [Com] file name, to show that this limit does not
  // apply to the password file.
  const std::string longPath = "/" + std::string(600, 'p');
  test::WriteBytes(profile.Path(), "[Mqtt]\r\nUrl=mqtt://ha@broker:1884\r\nUser=ha\r\nPasswordFile=" + longPath +
                                       "\r\nCaFile=/etc/ca.pem\r\nDiscoveryPrefix=hass\r\nNodeId=living\r\n"
                                       "Name=Living room\r\n");
  const TProgramSettings::TMqtt m = ReadProgramSettings(profile).Mqtt;
  EXPECT_EQ(m.Url, "mqtt://ha@broker:1884");
  EXPECT_EQ(m.User, "ha");
  EXPECT_EQ(m.PasswordFile, longPath);
  EXPECT_EQ(m.CaFile, "/etc/ca.pem");
  EXPECT_EQ(m.DiscoveryPrefix, "hass");
  EXPECT_EQ(m.NodeId, "living");
  EXPECT_EQ(m.Name, "Living room");
}

TEST(ProgramSettingsTest, TheLircAndHttpSectionsTellAKeyWithNoValueFromAMissingOne) {
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  struct TCase {
    std::string Text;
    // nullopt means the key is missing, an empty string that it is there without a value. A value
    // of blanks alone, as in "listen= ", counts as the second.
    std::optional<std::string> Socket, Listen;
  };
  const std::vector<TCase> cases = {
      {"", std::nullopt, std::nullopt},
      {"[Lirc]\r\n", std::nullopt, std::nullopt},
      // There with no value: on, at the default path and port.
      {"[Lirc]\r\nSocket=\r\n", "", std::nullopt},
      {"[lirc]\r\nlisten= \r\n", std::nullopt, ""},
      {"[Lirc]\r\nSocket=/run/user/1000/lirc/lircd\r\nListen=0.0.0.0:8765\r\n", "/run/user/1000/lirc/lircd",
       "0.0.0.0:8765"},
  };
  for (const TCase& c : cases) {
    test::WriteBytes(profile.Path(), c.Text);
    const TProgramSettings s = ReadProgramSettings(profile);
    EXPECT_EQ(s.Lirc.Socket, c.Socket) << c.Text;
    EXPECT_EQ(s.Lirc.Listen, c.Listen) << c.Text;
    // Unlike the two above, this setting reads as an empty string when its key is missing.
    EXPECT_EQ(s.Http.Listen, "") << c.Text;
  }
  // The certificate path must come back whole at 601 bytes, like the password file's in [Mqtt].
  const std::string longPath = "/" + std::string(600, 'c');
  test::WriteBytes(profile.Path(), "[Http]\r\nListen=0.0.0.0:8080\r\nCertFile=" + longPath + "\r\nKeyFile=/k.pem\r\n");
  const TProgramSettings::THttp h = ReadProgramSettings(profile).Http;
  EXPECT_EQ(h.Listen, "0.0.0.0:8080");
  EXPECT_EQ(h.CertFile, longPath);
  EXPECT_EQ(h.KeyFile, "/k.pem");
}

TEST(ProgramSettingsTest, TheExitKeysReadBackAsWritten) {
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  // Starts from the defaults. The port, the file and FirstSend are then set to values that differ
  // from them, so a key the exit failed to write would read back as its default.
  TProgramSettings s;
  s.PortIndex = 3;
  s.File = "/tmp/reg.txt";
  s.Sound = 1;
  s.FirstSend = 0;
  s.FirstComment = 1;
  s.MakerTv = "SONY";
  WriteExitSettings(profile, s);
  const TProgramSettings back = ReadProgramSettings(profile);
  EXPECT_EQ(back.PortIndex, 3);
  EXPECT_EQ(back.File, "/tmp/reg.txt");
  EXPECT_EQ(back.Sound, 1);
  EXPECT_EQ(back.FirstSend, 0);
  EXPECT_EQ(back.FirstComment, 1);
  EXPECT_EQ(back.MakerTv, "SONY");
}

// [Recent]: only names the window could make its file again, each once, in
// the file's order; the list put in front of and cut as the File menu keeps it.
TEST(ProgramSettingsTest, RecentFilesAreReadByTheFileRuleAndKeptNewestFirst) {
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  EXPECT_TRUE(ReadProgramSettings(profile).RecentFiles.empty());
  // One byte over the 79 that a file name may have.
  const std::string tooLong(80, 'f');
  // Only File1 survives: File2 is a pattern, File3 is too long, File4 repeats File1, and File5
  // lies past the four keys that are read. The name under [Com] does not join the list.
  test::WriteBytes(profile.Path(), "[Recent]\r\nFile1=/r/a.txt\r\nFile2=*.txt\r\nFile3=" + tooLong +
                                       "\r\nFile4=/r/a.txt\r\nFile5=/r/e.txt\r\n[Com]\r\nFile=/r/b.txt\r\n");
  EXPECT_EQ(ReadProgramSettings(profile).RecentFiles, std::vector<std::string>{"/r/a.txt"})
      << "a pattern, a name too long, a second mention and a fifth key are left out";
  // Missing keys leave no gap: File2 and File4 alone become a list of two.
  test::WriteBytes(profile.Path(), "[Recent]\r\nFile2=/r/b.txt\r\nFile4=/r/d.txt\r\n");
  EXPECT_EQ(ReadProgramSettings(profile).RecentFiles, (std::vector<std::string>{"/r/b.txt", "/r/d.txt"}));

  // A name goes to the front and the list is cut to four: adding "/e" to a full list drops "/d",
  // its oldest. A name already there moves up, so "/d" added to the same list drops nothing. A
  // pattern, an empty name or one that is too long leaves the list as it was.
  const struct {
    std::vector<std::string> before;
    std::string name;
    std::vector<std::string> after;
  } cases[] = {
      {{}, "/a", {"/a"}},
      {{"/a", "/b"}, "/b", {"/b", "/a"}},
      {{"/a", "/b", "/c", "/d"}, "/e", {"/e", "/a", "/b", "/c"}},
      {{"/a", "/b", "/c", "/d"}, "/d", {"/d", "/a", "/b", "/c"}},
      {{"/a"}, "*.txt", {"/a"}},
      {{"/a"}, "", {"/a"}},
      {{"/a"}, "/" + tooLong, {"/a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithRecentFile(c.before, c.name), c.after) << c.name;
}

TEST(ProgramSettingsTest, TheExitWritesRecentFilesOnlyWhenTheyChanged) {
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  TProgramSettings settings;
  WriteExitSettings(profile, settings);
  EXPECT_EQ(test::ReadBytes(profile.Path()).find("[Recent]"), std::string::npos) << "no list, no section";
  settings.RecentFiles = {"/r/b.txt", "/r/a.txt"};
  WriteExitSettings(profile, settings);
  EXPECT_EQ(ReadProgramSettings(profile).RecentFiles, settings.RecentFiles);
  EXPECT_EQ(profile.GetPrivateProfileString("Recent", "File2", ""), "/r/a.txt");
  // Shrinks the list from two names to one, so the old File2 must not come back at the next read.
  settings.RecentFiles = {"/r/c.txt"};
  WriteExitSettings(profile, settings);
  EXPECT_EQ(ReadProgramSettings(profile).RecentFiles, settings.RecentFiles) << "the keys past the list emptied";
  // The default "-" tells the two cases apart: an empty result means that File2 is still in the
  // file with its value cleared, not that the key is gone.
  EXPECT_EQ(profile.GetPrivateProfileString("Recent", "File2", "-"), "");
}

}  // namespace
}  // namespace zecon
