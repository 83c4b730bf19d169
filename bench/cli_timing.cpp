// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli's wall time against the simulated unit at 9600 baud, beside the
// least that the protocol allows plus 100 ms for the program's start-up.
//
// The least: one tick for each handshake answer, the reply's or send text's
// bytes at 960 bytes per second in 100 ms ticks, and the 11 quiet ticks that
// end a reply. Target: the wall time of the whole program within least + 100 ms.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/link/Commands.h"
#include "core/link/PosixSerialPort.h"
#include "core/link/SessionEngine.h"
#include "SimSession.h"
#include "support/SimProcess.h"

namespace {

using namespace zecon;

using bench::Host;
using bench::LineTicks;

void RunInProcess(SessionEngine& engine, Host& host, std::string_view script) { bench::Run(engine, host, script); }

// Wall seconds of one run of zecon-cli, and its exit status.
std::pair<double, int> RunCli(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The data it prints is not the point here.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    std::vector<char*> argv;
    static std::string program = ZECON_CLI_PATH;
    argv.push_back(program.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void Print(const char* what, std::pair<double, int> run, int least) {
  const double bound = least * 0.1 + 0.1;
  std::printf("%-40s %6.2f s (exit %d) | least %3d ticks %5.2f s + 0.10 s = %5.2f s | %s\n", what, run.first,
              run.second, least, least * 0.1, bound, run.first <= bound ? "within" : "SLOWER");
}

}  // namespace

int main() {
  test::SimProcess sim;
  if (!sim.Running()) {
    std::fprintf(stderr, "%s\n", sim.Error().c_str());
    return 1;
  }
  const std::string path = sim.TerminalPath();
  PosixSerialPort port([path](const std::string&) { return path; });
  Host host;
  SessionEngine engine(port, host);

  // A full schedule makes the information reply its longest; its length is
  // learned from one exchange in-process.
  engine.InfoBuffer.Set(bench::FullSchedule());
  RunInProcess(engine, host, script::kTimerText);
  engine.CommandText.Set(command::kInformation);
  RunInProcess(engine, host, script::kInformation);
  const std::size_t replyBytes = engine.InfoBuffer.Length();

  const std::string folder = "/tmp/zecon-cli-bench-" + std::to_string(getpid());
  mkdir(folder.c_str(), 0700);
  const std::string registry = folder + "/reg.txt";
  const std::string signal(1100, '5');
  std::ofstream(registry, std::ios::binary) << "BENCH TV2 1 DATA Long " << signal << "\r\n";
  const std::vector<std::string> common = {"--config", folder + "/ZeCon.ini", "--registry", registry, "--port", path};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), common.begin(), common.end());
    return args;
  };

  Print("zecon-cli info (full schedule)", RunCli(with({"info"})), 1 + LineTicks(replyBytes) + 11 + 1);
  Print("zecon-cli send --code 12*", RunCli(with({"send", "--code", "12*"})), 2);
  const std::size_t sendBytes = 3 + signal.size() + 3;
  // The closing "A" is read on the tick after the last byte (the "Q") has gone out.
  Print("zecon-cli send BENCH TV2 1 (1100-byte signal)", RunCli(with({"send", "BENCH", "TV2", "1"})),
        1 + LineTicks(sendBytes + 1));
  std::remove(registry.c_str());
  rmdir(folder.c_str());
  return 0;
}
