// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the subcommands on the core, with CLI11 for the arguments and
// nlohmann-json for --json. Runs in-process for tests: the streams, the
// clocks, the ports and the devices come from the environment.
#pragma once

#include <string>
#include <vector>

#include "CliEnvironment.h"
#include "Failure.h"

namespace zecon::cli {

// Runs one command line (without the program name); returns the exit status.
int RunCli(const std::vector<std::string>& args, TCliEnvironment& environment);

}  // namespace zecon::cli
