// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line fuzz targets share: zecon-cli run in-process with a
// unit that answers at once on a fake port (no device is opened), instant
// ticks, and a scratch folder as $XDG_CONFIG_HOME and, while it runs, as the
// working folder,
// filled afresh before every run so that one run's files do not steer the next.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "core/link/SerialPort.h"

namespace {

// Answers every "Q" with "A", "I" with `InfoReply` and "D199" with `SignalReply`.
class FakeUnit : public zecon::SerialPort {
 public:
  std::string InfoReply;
  std::string SignalReply = "DAT0102030405FF\r\n";

  std::int16_t OpenPort(const std::string&) override {
    incoming_.clear();
    return 0;
  }
  int ClosePort(std::int16_t) override { return 0; }
  int WritePort(std::int16_t, const char* bytes, int count) override {
    const std::string_view text(bytes, static_cast<std::size_t>(count));
    if (text == "Q") incoming_ += 'A';
    if (text == "I") incoming_ += InfoReply;
    if (text == "D199") incoming_ += SignalReply;
    return count;
  }
  int ReadPort(std::int16_t, char* buffer, int count) override {
    const std::size_t n = std::min(incoming_.size(), static_cast<std::size_t>(count));
    incoming_.copy(buffer, n);
    incoming_.erase(0, n);
    return static_cast<int>(n);
  }
  int FlushPort(std::int16_t) override {
    incoming_.clear();
    return 0;
  }
  int PortQueue(std::int16_t, int selector) override {
    return selector == 0 ? 0 : static_cast<int>(incoming_.size());
  }

 private:
  std::string incoming_;
};

const std::filesystem::path& Scratch() {
  // Never destroyed: the exit handler that removes the folder may run after
  // the static objects are gone (a -fork child ends through exit()).
  static const std::filesystem::path* folder = [] {
    char pattern[] = "/tmp/zecon-fuzz-cli-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("XDG_CONFIG_HOME", pattern, 1);
    setenv("HOME", pattern, 1);
    auto* path = new std::filesystem::path(pattern);
    std::atexit([] { std::filesystem::remove_all(Scratch()); });
    return path;
  }();
  return *folder;
}

// The scratch folder as every run finds it: the settings (with relative port
// paths, which name nothing) and a small registry.
void FreshScratch() {
  const std::filesystem::path& folder = Scratch();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  std::ofstream(folder / "ZeCon.ini", std::ios::binary)
      << "[Com]\r\nPort=1\r\nFile=reg.txt\r\n[Ports]\r\nCOM1=tty1\r\nCOM2=tty2\r\nCOM3=tty3\r\nCOM4=tty4\r\n"
         "COM5=tty5\r\n";
  std::ofstream(folder / "reg.txt", std::ios::binary)
      << "SONY TV2 1 CODE Power 10*\r\nSONY TV2 2 DATA Vol 2010FF\r\n";
  std::filesystem::create_directory(folder / "lock");
}

struct CliOutcome {
  int Status = 0;
  std::string Out, Err;
};

// Runs the command line in the fresh scratch folder, with `files` (name,
// bytes) added to it and `devices` as the serial devices udev would list.
CliOutcome RunInScratch(const std::vector<std::string>& args, FakeUnit& unit,
                        std::vector<zecon::TSerialDevice> devices = {},
                        const std::vector<std::pair<std::string, std::string>>& files = {}) {
  FreshScratch();
  for (const auto& [name, bytes] : files) std::ofstream(Scratch() / name, std::ios::binary) << bytes;
  std::ostringstream out, err;
  std::istringstream in;
  zecon::cli::TCliEnvironment env;
  env.Out = &out;
  env.Err = &err;
  env.In = &in;
  env.InputIsTerminal = false;
  env.Lang = zecon::cli::Language::English;
  env.Now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(831935133)); };
  env.Ticks = [] { return std::function<void()>([] {}); };
  env.Port = &unit;
  env.LockFolders = {(Scratch() / "lock").string()};
  env.Devices = [devices] { return devices; };
  CliOutcome outcome;
  // In the scratch folder only while the command runs: the fuzzer's own
  // folders may be named relative to where it was started.
  const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home < 0 || chdir(Scratch().c_str()) != 0) std::abort();
  outcome.Status = zecon::cli::RunCli(args, env);
  if (fchdir(home) != 0) std::abort();
  close(home);
  outcome.Out = out.str();
  outcome.Err = err.str();
  return outcome;
}

}  // namespace
