// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated unit as a child process on a pseudo-terminal, for tests that
// go over a real line. Stopped when the object goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zecon::test {

// The "cmd" of every command entry of a simulated unit's --log, in order;
// only those of one kind ("rom_code", ...) when `kind` is given.
std::vector<std::string> SimLogCommands(const std::string& logPath, std::string_view kind = {});

class SimProcess {
 public:
  // Starts zeku17-sim with the arguments; the path of its terminal is read
  // from its first line of output. Running() is false, with Error() saying
  // why, when it cannot be started.
  explicit SimProcess(std::vector<std::string> args = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool Running() const { return pid_ > 0 && !path_.empty(); }
  const std::string& TerminalPath() const { return path_; }
  const std::string& Error() const { return error_; }
  int Pid() const { return pid_; }
  // Stops the process and waits for it.
  void Stop();

  static std::string Executable();

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string path_;
  std::string error_;
};

}  // namespace zecon::test
