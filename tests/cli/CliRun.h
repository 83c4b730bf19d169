// SPDX-License-Identifier: GPL-3.0-or-later
// Running zecon-cli in-process for tests: captured streams, a fixed PC clock,
// ticks advanced by hand (or on the real clock against the simulated unit),
// a settings file in a temporary folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "core/link/SerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"

namespace zecon::test {

struct CliResult {
  int status = -1;
  std::string out, err;
};

struct CliRun {
  cli::TCliEnvironment env;
  std::ostringstream out, err;
  std::istringstream in;

  // Messages in English, no real waiting: each tick is due at once.
  CliRun() {
    env = cli::TCliEnvironment::Standard();
    env.Out = &out;
    env.Err = &err;
    env.In = &in;
    env.InputIsTerminal = false;
    env.Lang = cli::Language::English;
    env.Ticks = [] { return std::function<void()>([] {}); };
    env.Devices = [] { return std::vector<TSerialDevice>{}; };
  }

  CliResult operator()(const std::vector<std::string>& args) {
    out.str({});
    err.str({});
    CliResult r;
    r.status = cli::RunCli(args, env);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
};

// zecon-cli itself, started with nothing in its environment but `env` (and
// HOME, the folder), standard input and output on /dev/null.
struct Started {
  int status = -1;
  std::string err;
};

inline Started RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, const TempDir& dir) {
  const std::string errFile = dir.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = {ZECON_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = env;
  environment.push_back("HOME=" + dir.Path().string());
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  Started started;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, ZECON_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return started;
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  started.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  started.err = ReadBytes(errFile);
  return started;
}

}  // namespace zecon::test
