// SPDX-License-Identifier: GPL-3.0-or-later
// "timer put" with files from other editors (a byte order mark, UTF-16), and
// "timer get FILE" writing what "timer put FILE" reads back, against the
// simulated unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "CliSession.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/SimProcess.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerFile.h"

namespace zecon {
namespace {

// Each test gets its own folder and its own simulated unit, and is judged by the unit's log in
// that folder. The folder is declared before the unit, so it is destroyed after it.
class TimerFileCli : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--no-pace", "--log", dir.File("unit.log")});
    ASSERT_TRUE(sim->Running()) << sim->Error();
    test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=1\r\n");
    run.env.Ticks = cli::CliSession::RealTicks;
  }
  test::CliResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", dir.File("ZeCon.ini"), "--port", sim->TerminalPath(), "-q"});
    return run(args);
  }
  // The "cmd" of every timer command the unit took, in order.
  std::vector<std::string> TimerCommands() {
    std::vector<std::string> commands;
    std::istringstream log(test::ReadBytes(dir.File("unit.log")));
    for (std::string line; std::getline(log, line);) {
      // With exceptions turned off, a line that is not valid JSON parses to a discarded value,
      // which is no object and is skipped instead of ending the test.
      const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
      if (entry.is_object() && entry.value("kind", "") == "timer") commands.push_back(entry["cmd"]);
    }
    return commands;
  }

  test::TempDir dir;
  std::unique_ptr<test::SimProcess> sim;
  test::CliRun run;
};

TEST_F(TimerFileCli, AFileWithAByteOrderMarkIsSentAsWithout) {
  test::WriteBytes(dir.File("plain.txt"), "07:30 10ROM 毎日\r\n");
  // The literal is split because a hex escape takes every hex digit after it: unsplit, \xBF would
  // swallow the 07 of the time.
  test::WriteBytes(dir.File("marked.txt"), "\xEF\xBB\xBF" "07:30 10ROM 毎日\r\n");
  const test::CliResult plain = Run({"timer", "put", dir.File("plain.txt")});
  const test::CliResult marked = Run({"timer", "put", dir.File("marked.txt")});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(marked.status, 0) << marked.err;
  const std::vector<std::string> commands = TimerCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1], commands[0]);
}

TEST_F(TimerFileCli, AUtf16FileIsRefusedAsSuchBeforeTheUnitIsAsked) {
  // The length is given because the text holds zero bytes, at the first of which a plain C string
  // would end: 2 bytes of mark and 3 characters of 2 bytes make 8.
  test::WriteBytes(dir.File("utf16.txt"), std::string("\xFF\xFE" "0\0" "7\0" ":\0", 8));
  const test::CliResult r = Run({"timer", "put", dir.File("utf16.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zecon-cli: the file is UTF-16 text; save it as UTF-8\n");
  EXPECT_EQ(test::ReadBytes(dir.File("unit.log")), "");
}

TEST_F(TimerFileCli, WhatTimerGetWritesIsReadBackToTheLinesPut) {
  test::WriteBytes(dir.File("put.txt"), "07:30 10ROM 毎週日曜\r\n23:59 05RAM 月～金\r\n");
  const test::CliResult put = Run({"timer", "put", dir.File("put.txt")});
  ASSERT_EQ(put.status, 0) << put.err;
  const test::CliResult get = Run({"timer", "get", dir.File("got.txt")});
  ASSERT_EQ(get.status, 0) << get.err;
  const TTimerFile file = ReadTimerFile(test::ReadBytes(dir.File("got.txt")));
  // The text after << is evaluated only when the expectation fails, so Refusal is dereferenced
  // only when it is set.
  EXPECT_FALSE(file.Refusal) << SjisToUtf8(file.Refusal->Message);
  // Both files go through the same reader and their lines are compared, not their bytes, so a
  // difference in layout that the reader drops is no failure.
  EXPECT_EQ(file.Lines, ReadTimerFile(test::ReadBytes(dir.File("put.txt"))).Lines);
}

// The pipe of a get that failed (a port that is not there) into a put: the
// put is refused and the unit keeps its schedule.
TEST_F(TimerFileCli, AFailedGetPipedIntoAPutLeavesTheSchedule) {
  test::WriteBytes(dir.File("put.txt"), "07:30 10ROM 毎日\n");
  ASSERT_EQ(Run({"timer", "put", dir.File("put.txt")}).status, 0);
  const test::CliResult failed = run({"--config", dir.File("ZeCon.ini"), "--port", dir.File("no-such-port"), "-q",
                                      "timer", "get", "-"});
  ASSERT_EQ(failed.status, 2) << failed.err;
  ASSERT_EQ(failed.out, "");
  run.in.str(failed.out);
  run.in.clear();
  const test::CliResult put = Run({"timer", "put", "-"});
  EXPECT_EQ(put.status, 1);
  EXPECT_EQ(put.err, "zecon-cli: standard input holds no timer lines (timer clear empties the schedule)\n");
  EXPECT_EQ(TimerCommands().size(), 1u) << "only the first put reached the unit";
  EXPECT_EQ(Run({"timer", "get", "-"}).out, "07:30 10ROM 毎日\n");
}

// A FIFO named for "timer get", or a link to one, is refused with exit 4 and
// the reason, and stays a FIFO: the file is written whole or not at all, and
// "-" is the way to a stream.
TEST_F(TimerFileCli, TimerGetRefusesAFifoAndKeepsIt) {
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.File("fifo"), dir.File("link"));
  for (const std::string name : {"fifo", "link"}) {
    const test::CliResult r = Run({"timer", "get", dir.File(name)});
    EXPECT_EQ(r.status, 4) << name;
    EXPECT_EQ(r.err, "zecon-cli: file input/output error: cannot write the file (" + dir.File(name) +
                         ": not a regular file)\n");
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo"))) << name;
  }
}

}  // namespace
}  // namespace zecon
