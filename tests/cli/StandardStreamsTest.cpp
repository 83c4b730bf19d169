// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli as a separate process whose standard output or input is not
// what a command can use: output to /dev/full or to a closed descriptor
// fails the command with its reason (the result, a learned signal say, did
// not get out), and a standard input that cannot be read is no empty
// schedule. Against the simulated unit on a pseudo-terminal, its --log
// telling what went on the line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "core/files/WholeFile.h"

#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/SimProcess.h"

namespace zecon {
namespace {

// What a standard descriptor of the program is.
enum class Stream { DevNull, DevFull, Closed, Folder, Given };

struct Ran {
  int status = -1;
  std::string err;
};

class StandardStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--no-pace", "--log", dir.File("unit.log")});
    ASSERT_TRUE(sim->Running()) << sim->Error();
    test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=1\r\n");
    test::WriteBytes(dir.File("reg.txt"), "SONY TV2 1 CODE Power 10*\r\n");
  }

  // Stream::Given is `given`, a descriptor of the test's; `third` becomes
  // the program's descriptor 3 when not negative.
  Ran Run(std::vector<std::string> args, Stream out, Stream in = Stream::DevNull, int given = -1, int third = -1) {
    args.insert(args.begin(), {ZECON_CLI_PATH, "--config", dir.File("ZeCon.ini"), "--registry", dir.File("reg.txt"),
                               "--port", sim->TerminalPath(), "-q"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto place = [&](int fd, Stream stream, int flags) {
      switch (stream) {
        case Stream::DevNull: posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", flags, 0); break;
        case Stream::DevFull: posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", flags, 0); break;
        case Stream::Closed: posix_spawn_file_actions_addclose(&actions, fd); break;
        case Stream::Folder:
          posix_spawn_file_actions_addopen(&actions, fd, dir.Path().c_str(), O_RDONLY | O_DIRECTORY, 0);
          break;
        case Stream::Given: posix_spawn_file_actions_adddup2(&actions, given, fd); break;
      }
    };
    if (third >= 0) posix_spawn_file_actions_adddup2(&actions, third, 3);
    place(STDIN_FILENO, in, O_RDONLY);
    place(STDOUT_FILENO, out, O_WRONLY);
    const std::string errFile = dir.File("stderr.txt");
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"LANG=C", "HOME=" + dir.Path().string()};
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    Ran ran;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ZECON_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return ran;
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    ran.err = test::ReadBytes(errFile);
    return ran;
  }

  test::TempDir dir;
  std::unique_ptr<test::SimProcess> sim;
};

// Each command that prints a result, with its output on a full device and on
// a closed descriptor (which no port or file opened later may take over).
TEST_F(StandardStreams, OutputThatDoesNotGetOutFailsTheCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"--version"}, {"ports"}, {"info"}, {"--json", "info"}, {"list"},
      {"timer", "get"}, {"timer", "get", "-"}, {"learn"}, {"send", "SONY", "TV2", "1", "--json"},
  };
  // A schedule for "timer get" to print.
  test::WriteBytes(dir.File("timer.txt"), "07:30 10ROM 毎日\n");
  ASSERT_EQ(Run({"timer", "put", dir.File("timer.txt")}, Stream::DevNull).status, 0);
  const struct {
    Stream out;
    const char* reason;
  } outputs[] = {{Stream::DevFull, "No space left on device"}, {Stream::Closed, "Bad file descriptor"}};
  for (const auto& output : outputs) {
    for (const std::vector<std::string>& command : commands) {
      std::string name;
      for (const std::string& word : command) name += word + " ";
      name += output.out == Stream::DevFull ? "> /dev/full" : ">&-";
      const Ran ran = Run(command, output.out);
      EXPECT_EQ(ran.status, 4) << name << ": " << ran.err;
      EXPECT_EQ(ran.err, std::string("zecon-cli: standard output could not be written: ") + output.reason + "\n")
          << name;
    }
  }
  // The same commands to /dev/null: all done.
  for (const std::vector<std::string>& command : commands) {
    const Ran ran = Run(command, Stream::DevNull);
    EXPECT_EQ(ran.status, 0) << command[0] << ": " << ran.err;
  }
}

// "timer put -" from a closed standard input or a folder: nothing goes to
// the unit (an empty schedule would clear it); nor from an empty input,
// which is refused: "timer clear" empties the schedule.
TEST_F(StandardStreams, AStandardInputThatCannotBeReadSendsNothing) {
  const struct {
    Stream in;
    const char* reason;
  } inputs[] = {{Stream::Closed, "Bad file descriptor"}, {Stream::Folder, "Is a directory"}};
  for (const auto& input : inputs) {
    const Ran ran = Run({"timer", "put", "-"}, Stream::DevNull, input.in);
    EXPECT_EQ(ran.status, 4) << input.reason << ": " << ran.err;
    EXPECT_EQ(ran.err, std::string("zecon-cli: standard input could not be read: ") + input.reason + "\n");
    EXPECT_EQ(test::ReadBytes(dir.File("unit.log")), "") << input.reason;
  }
  const Ran empty = Run({"timer", "put", "-"}, Stream::DevNull, Stream::DevNull);
  EXPECT_EQ(empty.status, 1) << empty.err;
  EXPECT_EQ(empty.err, "zecon-cli: standard input holds no timer lines (timer clear empties the schedule)\n");
  EXPECT_EQ(test::ReadBytes(dir.File("unit.log")), "");
}

// A pipe, a socket and a FIFO holding the lines, already written and closed
// by the writer, so that the reading has nothing to wait for.
int PipeHolding(const std::string& bytes) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  ::close(ends[1]);
  return ends[0];
}

int SocketHolding(const std::string& bytes) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  ::close(ends[1]);
  return ends[0];
}

// "timer put /dev/stdin", "timer put <(...)" (bash's /dev/fd/63, here 3)
// and a FIFO: read as a file is, and sent as the same file's lines.
TEST_F(StandardStreams, TimerPutReadsAPipeAFifoAndAGivenDescriptor) {
  const std::string lines = "07:30 10ROM 毎日\n21:00 05RAM 月～金\n";
  test::WriteBytes(dir.File("timer.txt"), lines);
  ASSERT_EQ(Run({"timer", "put", dir.File("timer.txt")}, Stream::DevNull).status, 0);
  const std::vector<std::string> fromFile = test::SimLogCommands(dir.File("unit.log"), "timer");
  ASSERT_EQ(fromFile.size(), 1u);

  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // The FIFO keeps its bytes while a reader of the test's holds it open.
  const int fifoReader = ::open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifoReader, 0);
  const int fifoWriter = ::open(dir.File("fifo").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::write(fifoWriter, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::close(fifoWriter);

  const int stdinPipe = PipeHolding(lines), thirdPipe = PipeHolding(lines), thirdSocket = SocketHolding(lines);
  const struct {
    const char* name;
    std::vector<std::string> args;
    Stream in;
    int given, third;
  } cases[] = {
      {"/dev/stdin of a pipe", {"timer", "put", "/dev/stdin"}, Stream::Given, stdinPipe, -1},
      {"/dev/fd/3 of a pipe", {"timer", "put", "/dev/fd/3"}, Stream::DevNull, -1, thirdPipe},
      {"/proc/self/fd/3 of a socket", {"timer", "put", "/proc/self/fd/3"}, Stream::DevNull, -1, thirdSocket},
      {"a FIFO", {"timer", "put", dir.File("fifo")}, Stream::DevNull, -1, -1},
  };
  std::size_t sent = 1;
  for (const auto& c : cases) {
    const Ran ran = Run(c.args, Stream::DevNull, c.in, c.given, c.third);
    EXPECT_EQ(ran.status, 0) << c.name << ": " << ran.err;
    const std::vector<std::string> timer = test::SimLogCommands(dir.File("unit.log"), "timer");
    ASSERT_EQ(timer.size(), ++sent) << c.name;
    EXPECT_EQ(timer.back(), fromFile[0]) << c.name;
  }
  for (const int fd : {fifoReader, stdinPipe, thirdPipe, thirdSocket}) ::close(fd);

  // A device is still refused, before it is opened.
  const Ran device = Run({"timer", "put", "/dev/zero"}, Stream::DevNull);
  EXPECT_EQ(device.status, 4);
  EXPECT_EQ(device.err, "zecon-cli: /dev/zero could not be read: not a regular file\n");
  // A pipe over the limit of a timer file is refused as such a file is.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  std::thread writer([&] {
    const std::string big(kTimerFileLimit + 1, '\n');
    std::size_t at = 0;
    while (at < big.size()) {
      const ssize_t n = ::write(ends[1], big.data() + at, big.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  const Ran huge = Run({"timer", "put", "/dev/fd/3"}, Stream::DevNull, Stream::DevNull, -1, ends[0]);
  ::close(ends[0]);
  writer.join();
  EXPECT_EQ(huge.status, 4);
  EXPECT_EQ(huge.err, "zecon-cli: /dev/fd/3 could not be read: the file is larger than the limit of 1048576 bytes\n");
  EXPECT_EQ(test::SimLogCommands(dir.File("unit.log"), "timer").size(), sent);
}

}  // namespace
}  // namespace zecon
