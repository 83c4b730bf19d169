// SPDX-License-Identifier: GPL-3.0-or-later
// Running zecon-cli in-process for tests: captured streams, a fixed PC clock,
// ticks advanced by hand (or on the real clock against the simulated unit),
// a settings file in a temporary folder.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "core/link/SerialPort.h"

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

}  // namespace zecon::test
