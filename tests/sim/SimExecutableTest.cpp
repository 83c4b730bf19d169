// SPDX-License-Identifier: GPL-3.0-or-later
// zeku17-sim as the PC meets it: a separate process behind a pseudo-terminal,
// paced at 9600 baud. Waits are bounded by generous deadlines; no durations
// are asserted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/SimProcess.h"
#include "support/Files.h"

namespace zecon::sim::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(15);

class Terminal {
 public:
  explicit Terminal(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~Terminal() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  void Write(const std::string& bytes) {
    std::size_t done = 0;
    auto until = Clock::now() + kDeadline;
    while (done < bytes.size() && Clock::now() < until) {
      ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 100);
      }
    }
  }

  // Reads until `end` has come (returning everything read) or the deadline.
  std::string ReadUntil(const std::string& end) {
    std::string got;
    auto until = Clock::now() + kDeadline;
    while (got.find(end) == std::string::npos && Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // Lets the line stay quiet for at least `ms`, taking whatever comes meanwhile.
  std::string Quiet(int ms) {
    std::string got;
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, 20);
      char buffer[256];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_ = -1;
};

std::string FileText(const std::string& path) { return zecon::test::ReadBytes(path); }

class SimExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeku17-sim-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    [[maybe_unused]] int rc = std::system(command.c_str());
  }
  std::string dir;
};

TEST_F(SimExecutableTest, TalksOverItsTerminalAcrossReopens) {
  const std::string link = dir + "/zeku17";
  const std::string logFile = dir + "/log.jsonl";
  const std::string stateFile = dir + "/state.txt";
  zecon::test::SimProcess sim({"--link", link, "--log", logFile, "--state", stateFile});
  ASSERT_TRUE(sim.Running()) << sim.Error();

  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), sim.TerminalPath());

  {
    Terminal line(link);
    ASSERT_TRUE(line.IsOpen());
    line.Write("Q");
    EXPECT_EQ(line.ReadUntil("A"), "A");
    // Command and handshake in one write, as the PC's "QCQ" does.
    line.Write("10*Q");
    EXPECT_EQ(line.ReadUntil("A"), "A");
    line.Write("QP4321Q");
    EXPECT_EQ(line.ReadUntil("AA"), "AA");
  }
  {
    // The PC closes the port after each session and opens it again.
    Terminal line(sim.TerminalPath());
    ASSERT_TRUE(line.IsOpen());
    line.Write("Q");
    EXPECT_EQ(line.ReadUntil("A"), "A");
    line.Write("I");
    std::string reply = line.ReadUntil("TIMER\r\n");
    EXPECT_NE(reply.find("PASSWORD 4321\r\n"), std::string::npos) << reply;
    EXPECT_EQ(reply.find('\n') - 1, reply.find('\r')) << "line ends must pass untranslated";

    // An upload has no closing mark: a quiet line ends it.
    line.Write("QU052010FE01F4FF");
    EXPECT_EQ(line.ReadUntil("A"), "A");
    EXPECT_EQ(line.Quiet(300), "");
    line.Write("Q05#Q");
    EXPECT_EQ(line.ReadUntil("AA"), "AA");
  }

  sim.Stop();
  struct stat st {};
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the symlink is removed at exit";

  std::string log = FileText(logFile);
  EXPECT_NE(log.find(R"("cmd":"10*","kind":"rom_code"})"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("event":"sending","source":"ROM","code":"10"})"), std::string::npos);
  EXPECT_NE(log.find(R"("kind":"upload","memory":"05"})"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("event":"sending","source":"RAM","code":"05","signal":"2010FE01F4FF"})"),
            std::string::npos)
      << log;
  std::string state = FileText(stateFile);
  EXPECT_NE(state.find("password 4321\n"), std::string::npos) << state;
  EXPECT_NE(state.find("memory 05 2010FE01F4FF\n"), std::string::npos) << state;

  // A new run starts from the saved state.
  zecon::test::SimProcess again({"--state", stateFile, "--no-pace"});
  ASSERT_TRUE(again.Running()) << again.Error();
  Terminal line(again.TerminalPath());
  line.Write("I");
  EXPECT_NE(line.ReadUntil("TIMER\r\n").find("PASSWORD 4321\r\n"), std::string::npos);
}

TEST_F(SimExecutableTest, LiftsTheExclusiveModeAClosedPortLeft) {
  zecon::test::SimProcess sim({"--no-pace"});
  ASSERT_TRUE(sim.Running()) << sim.Error();
  {
    Terminal line(sim.TerminalPath());
    ASSERT_TRUE(line.IsOpen());
    ASSERT_EQ(ioctl(line.Fd(), TIOCEXCL), 0);
    line.Write("Q");
    EXPECT_EQ(line.ReadUntil("A"), "A");
  }
  // Whoever opens next must not find the port exclusive (only root could then
  // open it). The simulator notices the close a moment later, so look again
  // until it has.
  int exclusive = 1;
  auto until = Clock::now() + kDeadline;
  while (exclusive != 0 && Clock::now() < until) {
    Terminal line(sim.TerminalPath());
    ASSERT_TRUE(line.IsOpen());
    ASSERT_EQ(ioctl(line.Fd(), TIOCGEXCL, &exclusive), 0);
    if (exclusive == 0) {
      line.Write("Q");
      EXPECT_EQ(line.ReadUntil("A"), "A");
    } else {
      line.Close();
      poll(nullptr, 0, 50);
    }
  }
  EXPECT_EQ(exclusive, 0);
}

TEST_F(SimExecutableTest, TwoProgramsOpeningAtOnceLeaveTheWinnerAWorkingLine) {
  zecon::test::SimProcess sim({"--no-pace"});
  ASSERT_TRUE(sim.Running()) << sim.Error();
  {
    Terminal line(sim.TerminalPath());
    line.Write("Q");
    ASSERT_EQ(line.ReadUntil("A"), "A");
  }
  // Both opens and the loser's close reach the simulator's watch before it
  // looks, as when two programs start at the same instant and the one that
  // finds the port taken gives up: two identical open events in a row.
  ASSERT_EQ(kill(sim.Pid(), SIGSTOP), 0);
  Terminal winner(sim.TerminalPath());
  Terminal loser(sim.TerminalPath());
  const bool bothOpen = winner.IsOpen() && loser.IsOpen();
  loser.Close();
  ASSERT_EQ(kill(sim.Pid(), SIGCONT), 0);
  ASSERT_TRUE(bothOpen);

  winner.Write("Q");
  EXPECT_EQ(winner.ReadUntil("A"), "A");
  winner.Write("I");
  EXPECT_NE(winner.ReadUntil("TIMER\r\n").find("ZEKU-17"), std::string::npos);
  // Its close is still seen as the last one: the next program is answered.
  winner.Close();
  Terminal next(sim.TerminalPath());
  next.Write("Q");
  EXPECT_EQ(next.ReadUntil("A"), "A");
}

// Runs zeku17-sim to its end and returns its exit status; output goes to `out`.
// `whileRunning`, when given, is called with its terminal's path and its
// process id once it has printed the path, and is to make it end.
int RunToEnd(const std::vector<std::string>& args, std::string& out,
             const std::function<void(const std::string&, pid_t)>& whileRunning = {}) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::string exe = zecon::test::SimProcess::Executable();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv{exe.data()};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  auto until = Clock::now() + kDeadline;
  char buffer[512];
  bool ended = false;
  while (!ended && Clock::now() < until) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;  // it closed its output: it is exiting
    } else {
      const bool hadPath = out.find('\n') != std::string::npos;
      out.append(buffer, static_cast<std::size_t>(n));
      if (whileRunning && !hadPath && out.find('\n') != std::string::npos)
        whileRunning(out.substr(0, out.find('\n')), pid);
    }
  }
  close(fds[0]);
  int status = 0;
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SimExecutableTest, RefusesToStartOnBadInputAndKeepsTheStateFile) {
  std::string out;
  EXPECT_EQ(RunToEnd({"--help"}, out), 0);
  for (const char* option : {"--link", "--state", "--log", "--learn", "--learn-file", "--info-reply",
                             "--no-pace", "--silent", "--noise", "--reply-length", "--slow-reply",
                             "--unanswered-repeats"})
    EXPECT_NE(out.find(option), std::string::npos) << option;

  const std::string stateFile = dir + "/broken.txt";
  { std::ofstream(stateFile) << "password 12\nmemory 05 0102FF\n"; }
  out.clear();
  EXPECT_EQ(RunToEnd({"--state", stateFile}, out), 2);
  EXPECT_NE(out.find("line 1"), std::string::npos) << out;
  EXPECT_EQ(FileText(stateFile), "password 12\nmemory 05 0102FF\n");

  out.clear();
  EXPECT_EQ(RunToEnd({"--learn", "20a0FF"}, out), 2);
  EXPECT_NE(out.find("not a signal text"), std::string::npos) << out;

  out.clear();
  EXPECT_EQ(RunToEnd({"--noise", "many"}, out), 2);
  EXPECT_NE(out.find("--noise"), std::string::npos) << out;
}

// A stop by signal after a change of the unit's state: 0 with the state in
// its file, or, where the file can no longer be written (its folder gone),
// a status that is not 0 and a message saying that the state was not kept.
TEST_F(SimExecutableTest, AStopWithItsStateNotSavedSaysSoAndIsNoSuccess) {
  struct Case {
    const char* what;
    bool folderRemoved;
    int status;
  } cases[] = {{"saved", false, 0}, {"not saved", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir + "/" + c.what;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string stateFile = folder + "/state.txt";
    std::string out;
    const int status = RunToEnd({"--state", stateFile, "--no-pace"}, out, [&](const std::string& path, pid_t pid) {
      if (c.folderRemoved) std::filesystem::remove(folder);
      Terminal line(path);
      line.Write("QP4321Q");
      EXPECT_EQ(line.ReadUntil("AA"), "AA");
      kill(pid, SIGTERM);
    });
    EXPECT_EQ(status, c.status) << out;
    if (c.folderRemoved) {
      EXPECT_NE(out.find("the unit's state is not kept in " + stateFile), std::string::npos) << out;
      EXPECT_FALSE(std::filesystem::exists(folder));
    } else {
      EXPECT_NE(FileText(stateFile).find("password 4321\n"), std::string::npos);
      EXPECT_EQ(out.find("not kept"), std::string::npos) << out;
    }
  }
}

// The reply and signal files are read with a limit: a device, a pipe
// without writer and a file over the limit end the start with a message.
TEST_F(SimExecutableTest, RefusesReplyAndSignalFilesThatAreNoFilesOrTooLarge) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir + "/huge";
  { std::ofstream(huge) << "I"; }
  ASSERT_EQ(truncate(huge.c_str(), (1 << 20) + 1), 0);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--info-reply", "/dev/zero"}, "cannot read /dev/zero: not a regular file"},
      {{"--learn-file", fifo}, "cannot read " + fifo + ": not a regular file"},
      {{"--info-reply", fifo}, "cannot read " + fifo + ": not a regular file"},
      {{"--info-reply", huge}, "cannot read " + huge + ": larger than the limit of 1048576 bytes"},
  };
  for (const auto& [args, message] : cases) {
    std::string out;
    EXPECT_EQ(RunToEnd(args, out), 2) << message;
    EXPECT_NE(out.find(message), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace zecon::sim::test
