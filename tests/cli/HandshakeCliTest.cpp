// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli on a device given by its path: the line's handshake is the one of
// the device, however it is named (the COM port of ZeCon.ini that names the
// same device, through a link or not), or the one --handshake asks for.
#include <gtest/gtest.h>

#include <termios.h>
#include <cstdlib>
#include <unistd.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Pty.h"

namespace zecon {
namespace {

struct HandshakeRow {
  const char* name;
  std::string ports;  // the [Ports] section; @pty is the terminal, @link a symlink to it
  const char* port;   // --port: @pty, @link or a path
  std::vector<std::string> more;
  bool flowControl;  // CRTSCTS on the line afterwards
};

void PrintTo(const HandshakeRow& row, std::ostream* os) { *os << row.name; }

class HandshakeCli : public ::testing::TestWithParam<HandshakeRow> {};

std::string Fill(std::string text, const std::string& pty, const std::string& link) {
  for (const auto& [mark, with] : {std::pair{std::string("@pty"), pty}, std::pair{std::string("@link"), link}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
      text.replace(at, mark.size(), with);
  }
  return text;
}

TEST_P(HandshakeCli, FollowsTheDevice) {
  const HandshakeRow& row = GetParam();
  test::Pty pty;
  ASSERT_TRUE(pty.Ok());
  test::TempDir dir;
  const std::string link = dir.File("zeku");
  ASSERT_EQ(symlink(pty.Path().c_str(), link.c_str()), 0);
  test::WriteBytes(dir.File("ZeCon.ini"), Fill("[Ports]\r\n" + row.ports, pty.Path(), link));
  // Left the other way by whoever used the device before.
  termios before = pty.SlaveSettings();
  if (row.flowControl) before.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  else before.c_cflag |= CRTSCTS;
  ASSERT_EQ(tcsetattr(pty.Slave(), TCSANOW, &before), 0);

  test::CliRun cli;
  test::TempDir locks;
  cli.env.LockFolders = {locks.Path().string()};
  std::vector<std::string> args = {"--config", dir.File("ZeCon.ini"), "--port", Fill(row.port, pty.Path(), link)};
  args.insert(args.end(), row.more.begin(), row.more.end());
  args.push_back("info");
  // Nobody answers on the line: the port was opened and set up all the same.
  const test::CliResult r = cli(args);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ((pty.SlaveSettings().c_cflag & CRTSCTS) != 0, row.flowControl);
}

const HandshakeRow kHandshakeRows[] = {
    {"TheComPortsSettingForItsLinkedDevice", "COM1=@link\r\nCOM1Handshake=none\r\n", "@pty", {}, false},
    {"TheComPortsSettingThroughALink", "COM3=@pty\r\nCOM3Handshake=none\r\n", "@link", {}, false},
    {"TheComPortsSettingForTheSamePath", "COM5=@pty\r\nCOM5Handshake=NONE\r\n", "@pty", {}, false},
    {"AnotherDevicesSettingDoesNotCount", "COM1=/dev/null\r\nCOM1Handshake=none\r\nCOM2=@link\r\n", "@pty", {},
     true},
    {"NoComPortNamesTheDevice", "COM1Handshake=none\r\n", "@pty", {}, true},
    {"TheOptionTurnsItOff", "", "@pty", {"--handshake", "none"}, false},
    {"TheOptionWinsOverTheComPort", "COM1=@pty\r\nCOM1Handshake=none\r\n", "@link", {"--handshake", "cts-dsr"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Ports, HandshakeCli, ::testing::ValuesIn(kHandshakeRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandshakeCliOption, IsRefusedWhereTheSettingsHoldTheHandshake) {
  test::TempDir dir;
  test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=2\r\n[Ports]\r\nCOM2=/dev/null\r\n");
  test::CliRun cli;
  // A COM port's handshake is set in ZeCon.ini; neither the port nor the settings are touched.
  for (const std::vector<std::string>& port : {std::vector<std::string>{"--port", "COM2"}, std::vector<std::string>{}}) {
    std::vector<std::string> args = {"--config", dir.File("ZeCon.ini"), "--handshake", "none"};
    args.insert(args.end(), port.begin(), port.end());
    args.push_back("info");
    const test::CliResult r = cli(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "zecon-cli: --handshake goes only with a device path given to --port (the handshake of COM1 to COM5 "
              "is set in [Ports] of ZeCon.ini)\n");
  }
  const test::CliResult r = cli({"--config", dir.File("ZeCon.ini"), "--port", "/dev/null", "--handshake", "off", "info"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--handshake"), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadBytes(dir.File("ZeCon.ini")), "[Com]\r\nPort=2\r\n[Ports]\r\nCOM2=/dev/null\r\n");
}

// A path of the folder the command runs in is a device path too; a name that
// is neither a COM port nor a file stays refused.
TEST(RelativePort, AFileOfTheFolderIsADevicePath) {
  test::Pty pty;
  ASSERT_TRUE(pty.Ok());
  test::TempDir dir;
  ASSERT_EQ(symlink(pty.Path().c_str(), dir.File("zk").c_str()), 0);
  char* before = getcwd(nullptr, 0);
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  test::CliRun cli;
  test::TempDir locks;
  cli.env.LockFolders = {locks.Path().string()};
  struct Case {
    const char* port;
    int status;  // 3: opened, and nobody answers on the line
  };
  for (const Case& c : {Case{"zk", 3}, Case{"./zk", 3}, Case{"zx", 1}, Case{"COM6", 1}}) {
    const test::CliResult r = cli({"--config", dir.File("none.ini"), "--port", c.port, "info"});
    EXPECT_EQ(r.status, c.status) << c.port << ": " << r.err;
    EXPECT_EQ(r.err.find("COM1 to COM5 or a device path") != std::string::npos, c.status == 1) << c.port << ": " << r.err;
  }
  EXPECT_EQ(chdir(before), 0);
  free(before);
}

}  // namespace
}  // namespace zecon
