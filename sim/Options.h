// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of zeku17-sim.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Unit.h"

namespace zecon::sim {

struct SimOptions {
  std::optional<std::string> link;       // symlink to the terminal
  std::optional<std::string> stateFile;  // loaded at start, saved after every change
  std::optional<std::string> logFile;    // JSON lines, appended
  std::vector<std::string> learn;        // signal texts from --learn
  std::vector<std::string> learnFiles;   // files from --learn-file
  std::optional<std::string> infoReplyFile;
  bool pace = true;                      // 9600 baud on both directions
  int slowReplyMs = 0;
  Faults faults;
  bool help = false;
  bool version = false;
};

// False with a message in `error` when the command line is wrong.
bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

std::string HelpText();

}  // namespace zecon::sim
