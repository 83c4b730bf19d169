// SPDX-License-Identifier: GPL-3.0-or-later
// Why a port did not open: the device tried and the system's reason, as the
// command line reports it and as the window's status line hint shows it (the
// texts in both languages: tests/cli/LanguagesTest.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "core/link/PosixSerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Pty.h"
#include "support/Unprivileged.h"

namespace zecon {
namespace {

// The three failing opens come first and the success last, so the final check for error 0 shows
// that an earlier EBUSY does not linger.
TEST(LastOpenFailure, SaysWhyEachOpenFailedAndIsClearedByOneThatSucceeds) {
  test::TempDir dir;
  test::WriteBytes(dir.File("plain"), "x");
  test::Pty pty;
  std::map<std::string, std::string> paths = {
      {"COM1", dir.File("missing")}, {"COM2", dir.File("plain")}, {"COM3", pty.Path()}};
  // The count() test keeps operator[] from adding an entry for an unknown name; such a name
  // resolves to an empty path.
  PosixSerialPort port([&](const std::string& name) { return paths.count(name) ? paths[name] : ""; },
                       {dir.File("locks")});

  EXPECT_LT(port.OpenPort("COM1"), 0);
  EXPECT_EQ(port.LastOpenFailure().Device, dir.File("missing"));
  EXPECT_EQ(port.LastOpenFailure().Error, ENOENT);
  EXPECT_LT(port.OpenPort("COM2"), 0);
  // A plain file can be opened but has no terminal settings, hence ENOTTY and not an open error.
  EXPECT_EQ(port.LastOpenFailure().Error, ENOTTY);
  EXPECT_LT(port.OpenPort("COM5"), 0);
  EXPECT_EQ(port.LastOpenFailure().ComName, "COM5");
  // COM5 is not in the map, so there is no device to name and only the COM name is recorded.
  EXPECT_EQ(port.LastOpenFailure().Device, "");

  {
    // Another program's flock on the device.
    const int other = open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    // flock belongs to the open file description, so this separate open conflicts with the port's
    // own even inside one process.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_LT(port.OpenPort("COM3"), 0);
    EXPECT_EQ(port.LastOpenFailure().Error, EBUSY);
    // Closing the only descriptor drops the flock; without this the open below would be refused as
    // well.
    close(other);
  }
  const std::int16_t handle = port.OpenPort("COM3");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(port.LastOpenFailure().Error, 0);
  port.ClosePort(handle);
}

class PortHintTest : public test::FormTest {};

TEST_F(PortHintTest, AFailedOpenKeepsTheStatusTextAndItsHintNamesTheDeviceAndWhy) {
  PosixSerialPort serial([this](const std::string&) { return dir.File("ttyGone"); }, {});
  platform.serialOverride = &serial;
  form = std::make_unique<TZeControll>(platform, profile);
  // The index counts from 0, so 1 selects COM2; the tests that leave it alone get COM1.
  form->EnvironmentPage.PortNum.SetItemIndex(1);
  form->Dispatch([&] { form->DevicePage.GetSysClick(&form->DevicePage.GetSys); });
  EXPECT_EQ(Status(), "COM2 open error!");
  EXPECT_EQ(test::U8(form->MsgOut.Hint()), dir.File("ttyGone") + ": No such file or directory");
  // The hint belongs to that message: the next one takes it away.
  form->Dispatch([&] { form->DevicePage.GetSysClick(&form->DevicePage.GetSys); });
  EXPECT_FALSE(form->MsgOut.Hint().empty());
  // Even an empty status text clears the hint.
  form->WriteStatus("");
  EXPECT_EQ(form->MsgOut.Hint(), "");
  form->ErrorOut("x");
  EXPECT_EQ(form->MsgOut.Hint(), "");
}

TEST_F(PortHintTest, APortHeldByALockFileNamesTheFileAndTheHolderInTheHint) {
  test::Pty pty;
  test::TempDir locks;
  // The lock is named after the last path component: /dev/pts/5 gives LCK..5.
  const std::string lock = locks.File("LCK.." + std::filesystem::path(pty.Path()).filename().string());
  test::WriteBytes(lock, LockFileText(1));
  PosixSerialPort serial([&](const std::string&) { return pty.Path(); }, {locks.Path().string()});
  platform.serialOverride = &serial;
  form = std::make_unique<TZeControll>(platform, profile);
  form->Dispatch([&] { form->DevicePage.GetSysClick(&form->DevicePage.GetSys); });
  EXPECT_EQ(Status(), "COM1 open error!");
  EXPECT_EQ(test::U8(form->MsgOut.Hint()),
            pty.Path() + ": 他のプログラムが使用中です (ロックファイル " + lock + "、プロセス 1)");
}

// The form runs in a separate process without privileges, since root would pass the permission
// check. That process reports its verdict as the return value and the hint text through a pipe.
TEST_F(PortHintTest, ADeviceTheUserMayNotOpenNamesTheGroupToJoinInTheHint) {
  // Read and write for its owner and its group only, as serial devices are.
  test::Pty pty;
  ASSERT_TRUE(pty.Ok());
  ASSERT_EQ(chmod(pty.Path().c_str(), 0660), 0);
  struct stat device {};
  ASSERT_EQ(stat(pty.Path().c_str(), &device), 0);
  // getgrgid returns null for a group id without a name, and its result may be overwritten by a
  // later call, so the expected text is built from it straight away.
  const group* owner = getgrgid(device.st_gid);
  ASSERT_NE(owner, nullptr);
  const std::string expected = pty.Path() + ": Permission denied (グループ " + owner->gr_name + " に参加してください)";

  int seen[2];
  ASSERT_EQ(pipe(seen), 0);
  const bool refused = test::RunUnprivileged([&] {
    close(seen[0]);
    PosixSerialPort serial([&](const std::string&) { return pty.Path(); }, {});
    platform.serialOverride = &serial;
    form = std::make_unique<TZeControll>(platform, profile);
    form->Dispatch([&] { form->DevicePage.GetSysClick(&form->DevicePage.GetSys); });
    const std::string hint = test::U8(form->MsgOut.Hint());
    // Memory changed in the child is not visible to the parent, so the hint's bytes go through the
    // pipe; a short write counts as failure.
    const bool written = write(seen[1], hint.data(), hint.size()) == static_cast<ssize_t>(hint.size());
    return written && Status() == "COM1 open error!";
  });
  // The parent's copy of the write end has to go first, or the read loop below would never see end
  // of file.
  close(seen[1]);
  std::string hint;
  char chunk[512];
  for (ssize_t n; (n = read(seen[0], chunk, sizeof chunk)) > 0;) hint.append(chunk, static_cast<std::size_t>(n));
  close(seen[0]);
  EXPECT_TRUE(refused);
  EXPECT_EQ(hint, expected);
}

}  // namespace
}  // namespace zecon
