// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli says everything in one language: the texts the core composes
// from parts (why a port did not open, why a file could not be read or
// written) and the command line parser's own (its refusals, the help) come
// out whole in English or whole in Japanese.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CliRun.h"
#include "Messages.h"
#include "core/files/Errors.h"
#include "core/link/PosixSerialPort.h"
#include "core/text/Cp932.h"
#include "support/Environment.h"
#include "support/Files.h"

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

// A file error is made of its parts in the language, the failure that caused
// it within; the window's text (CP932) is the Japanese of the same parts.
TEST(Languages, AFileErrorIsMadeOfItsPartsInEitherLanguage) {
  TInOutParts tooLarge = InOutParts("ファイルが上限の {} バイトを超えています", "/tmp/reg.txt");
  tooLarge.WhatArg = "1024";
  TInOutParts notRegular = InOutParts("ファイルに書き込めません", "/dev/null");
  notRegular.Reason = "通常のファイルではありません";
  TInOutParts setting = InOutParts("設定を書き込めません", "/home/u/ZeCon.ini");
  setting.Detail = " [Com] Port";
  TInOutParts byErrno = InOutParts("元の内容の控えを残せないため書き換えません", "/srv/reg.txt");
  byErrno.Cause = std::make_shared<const TInOutParts>(InOutParts("", "/home/u/.local/state", EACCES));
  TInOutParts byInner = InOutParts("元の内容の控えを残せないため書き換えません", "/srv/reg.txt");
  byInner.Cause = std::make_shared<const TInOutParts>(tooLarge);
  const struct {
    TInOutParts parts;
    const char* english;
    const char* japanese;
  } cases[] = {
      {InOutParts("ファイルに書き込めません", "/srv/ディスク/reg.txt", ENOSPC),
       "cannot write the file (/srv/ディスク/reg.txt: No space left on device)",
       "ファイルに書き込めません (/srv/ディスク/reg.txt: No space left on device)"},
      {tooLarge, "the file is larger than the limit of 1024 bytes (/tmp/reg.txt)",
       "ファイルが上限の 1024 バイトを超えています (/tmp/reg.txt)"},
      {notRegular, "cannot write the file (/dev/null: not a regular file)",
       "ファイルに書き込めません (/dev/null: 通常のファイルではありません)"},
      {setting, "cannot write the settings [Com] Port (/home/u/ZeCon.ini)", "設定を書き込めません [Com] Port (/home/u/ZeCon.ini)"},
      {byErrno, "not rewritten: its old content could not be kept aside first (/srv/reg.txt: /home/u/.local/state: Permission denied)",
       "元の内容の控えを残せないため書き換えません (/srv/reg.txt: /home/u/.local/state: Permission denied)"},
      {byInner,
       "not rewritten: its old content could not be kept aside first (/srv/reg.txt: the file is larger than the limit of 1024 "
       "bytes (/tmp/reg.txt))",
       "元の内容の控えを残せないため書き換えません (/srv/reg.txt: ファイルが上限の 1024 バイトを超えています (/tmp/reg.txt))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InOutWords(c.parts, cli::SayerIn(cli::Language::English)), c.english);
    EXPECT_EQ(InOutWords(c.parts, cli::SayerIn(cli::Language::Japanese)), c.japanese);
    EXPECT_EQ(EInOutError(c.parts).what(), Sjis(std::string("ファイル入出力エラー: ") + c.japanese));
  }
}

// Through the command line: a file the service keeps (the page's access
// token) that is a folder, in each language.
TEST(Languages, AFileErrorOfACommandIsSaidInTheLanguage) {
  test::TempDir dir;
  test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=1\r\n");
  std::filesystem::create_directories(dir.File("state/zecon/http-token"));
  test::ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
  test::CliRun run;
  const std::vector<std::string> args = {"--config", dir.File("ZeCon.ini"), "serve", "--http", "127.0.0.1:1"};
  const std::string token = dir.File("state/zecon/http-token");
  test::CliResult r = run(args);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "zecon-cli: file input/output error: cannot read the file (" + token + ": Is a directory)\n");
  run.env.Lang = cli::Language::Japanese;
  r = run(args);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "zecon-cli: ファイル入出力エラー: ファイルを読み込めません (" + token + ": Is a directory)\n");
}

}  // namespace
}  // namespace zecon
