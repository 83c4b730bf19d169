// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli says everything in one language: the texts the core composes
// from parts (why a port did not open, why a file could not be read or
// written) and the command line parser's own (its refusals, the help) come
// out whole in English or whole in Japanese.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CliRun.h"
#include "Messages.h"
#include "core/link/PosixSerialPort.h"

namespace zecon {
namespace {

TEST(Languages, WhyAPortDidNotOpenIsSaidInEitherLanguage) {
  struct Case {
    TOpenFailure failure;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{"COM1", "/dev/ttyUSB0", EACCES, "dialout", {}, 0},
       "/dev/ttyUSB0: Permission denied (join the group dialout to use it)",
       "/dev/ttyUSB0: Permission denied (グループ dialout に参加してください)"},
      {{"COM1", "/dev/ttyUSB0", EACCES, "", {}, 0}, "/dev/ttyUSB0: Permission denied", "/dev/ttyUSB0: Permission denied"},
      {{"COM2", "/dev/ttyS1", EBUSY, "", {}, 0}, "/dev/ttyS1: in use by another program", "/dev/ttyS1: 他のプログラムが使用中です"},
      {{"COM2", "/dev/ttyS1", EBUSY, "", "/run/lock/LCK..ttyS1", 4321},
       "/dev/ttyS1: in use by another program (lock file /run/lock/LCK..ttyS1, process 4321)",
       "/dev/ttyS1: 他のプログラムが使用中です (ロックファイル /run/lock/LCK..ttyS1、プロセス 4321)"},
      {{"COM2", "/dev/ttyS1", EBUSY, "", "/run/lock/LCK..ttyS1", 0},
       "/dev/ttyS1: in use by another program (lock file /run/lock/LCK..ttyS1)",
       "/dev/ttyS1: 他のプログラムが使用中です (ロックファイル /run/lock/LCK..ttyS1)"},
      {{"COM2", "/etc/hostname", ENOTTY, "", {}, 0}, "/etc/hostname: not a serial port", "/etc/hostname: シリアルポートではありません"},
      {{"COM7", "", ENODEV, "", {}, 0}, "COM7: no device is assigned to this port",
       "COM7: このポートに割り当てられたデバイスがありません"},
      {{"COM1", "/dev/ttyS9", ENOENT, "", {}, 0}, "/dev/ttyS9: No such file or directory",
       "/dev/ttyS9: No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFailureText(c.failure, cli::SayerIn(cli::Language::English)), c.english);
    EXPECT_EQ(OpenFailureText(c.failure, cli::SayerIn(cli::Language::Japanese)), c.japanese);
    // The window's, in Japanese.
    EXPECT_EQ(OpenFailureText(c.failure), c.japanese);
  }
}

}  // namespace
}  // namespace zecon
