// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SimProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "support/Files.h"

namespace zecon::test {

// Runs the simulated unit as a child process and reads back the commands it logged. The
// constructor forks with the child's standard output on a pipe and waits up to ten seconds for the
// first line, the terminal's path. Stop ends and reaps the child and closes the pipe; the
// destructor calls it too.
std::vector<std::string> SimLogCommands(const std::string& logPath, std::string_view kind) {
  std::vector<std::string> commands;
  std::istringstream log(ReadBytes(logPath));
  for (std::string line; std::getline(log, line);) {
    // With exceptions off, a line that is not valid JSON gives a discarded value, which is no
    // object and is skipped.
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_object() && entry.contains("cmd") && entry["cmd"].is_string() &&
        (kind.empty() || entry.value("kind", "") == kind))
      commands.push_back(entry["cmd"].get<std::string>());
  }
  return commands;
}

std::string SimProcess::Executable() {
  if (const char* env = std::getenv("ZECON_SIM")) return env;
#ifdef ZECON_SIM_PATH
  return ZECON_SIM_PATH;
#else
  return "zeku17-sim";
#endif
}

SimProcess::SimProcess(std::vector<std::string> args) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    error_ = "pipe failed";
    return;
  }
  std::string exe = Executable();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> argv;
    argv.push_back(exe.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  out_ = pipeFds[0];
  if (pid_ < 0) {
    error_ = "fork failed";
    return;
  }
  // The first line is the terminal's path.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string line;
  while (std::chrono::steady_clock::now() < deadline) {
    // The short wait lets the loop look at the deadline again while the child stays silent.
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c;
    ssize_t n = ::read(out_, &c, 1);
    // The parent has closed its write end, so a child that exits, as after a failed execv, shows
    // here as end of file.
    if (n <= 0) break;
    if (c == '\n') {
      path_ = line;
      return;
    }
    line += c;
  }
  error_ = "zeku17-sim (" + exe + ") printed no terminal path";
}

SimProcess::~SimProcess() { Stop(); }

void SimProcess::Stop() {
  // After a failed fork pid_ is -1, and kill with -1 would signal every process this user may
  // signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (out_ >= 0) {
    ::close(out_);
    out_ = -1;
  }
}

}  // namespace zecon::test
