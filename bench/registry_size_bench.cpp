// SPDX-License-Identifier: GPL-3.0-or-later
// The registry at 1,000, 10,000 and 100,000 lines, in the order the program
// writes it, beside the least any reader of the file pays: `cp` of the file
// as a process of its own (for zecon-cli, which is one too) and a plain read
// into memory (for the window's load). Measured: the window's load, the
// sorted list taking the loaded lines, zecon-cli send of one button, and one
// registration's user-caption pass.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form/shell/TZeControll.h"
#include "form/controls/Controls.h"
#include "core/link/SerialPort.h"
#include "QuietPlatform.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/settings/ProfileFile.h"

extern char** environ;

namespace zecon {

// The benchmark's own folder, removed at the end.
std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("zecon-size-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

namespace {

using bench::QuietPlatform;

std::string Signal(int n) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 550; ++i) {
    const int v = (n * 31 + i * 7) & 0xFF;
    s += hex[v >> 4];
    s += hex[v & 15];
  }
  return s;  // 1,100 characters
}

// A registry of `lines` entries, 25 to a maker (TV1 1-15, TV2 1-4, USER
// 1-6), 100 of them DATA with a 1,100-character signal, as the entry lines
// and the file the program writes for them.
struct Registry {
  std::vector<std::string> lines;  // sorted, as the list holds them
  std::string path;
  std::uintmax_t bytes = 0;
  std::string userMaker;           // a maker in the middle of the file
};

const Registry& RegistryOf(int lines) {
  static std::map<int, Registry> made;
  auto found = made.find(lines);
  if (found != made.end()) return found->second;
  Registry& r = made[lines];
  SignalTable signals;
  const int dataEvery = std::max(1, lines / 100);
  for (int i = 0; i < lines; ++i) {
    const int j = i % 25;
    const std::string category = j < 15 ? "TV1" : j < 19 ? "TV2" : "USER";
    const int number = j < 15 ? j + 1 : j < 19 ? j - 14 : j - 18;
    std::string maker = "Mk" + std::to_string(i / 25);
    std::string line = ButtonKey(maker, category, number);
    if (i % dataEvery == dataEvery - 1) {
      line += "DATA D" + std::to_string(j) + " " + std::to_string(signals.Append(Signal(i)));
    } else {
      line += "CODE C" + std::to_string(j) + " " + std::to_string(10 + j) + "*";
    }
    r.lines.push_back(std::move(line));
  }
  std::stable_sort(r.lines.begin(), r.lines.end(), RegistryLineLess);
  r.userMaker = "Mk" + std::to_string(lines / 50);
  r.path = (Folder() / ("registry-" + std::to_string(lines) + ".txt")).string();
  const std::string bytes = BuildRegistryFile(r.lines, signals);
  std::FILE* f = std::fopen(r.path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  r.bytes = bytes.size();
  return r;
}

void Bytes(benchmark::State& state, const Registry& r) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.bytes));
}

// Runs a program to its end with standard output and error on /dev/null; its exit status.
int Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- The yardsticks ------------------------------------------------------------

void BM_CopyFile(benchmark::State& state) {
  const Registry& r = RegistryOf(static_cast<int>(state.range(0)));
  const std::string copy = (Folder() / "copy.txt").string();
  for (auto _ : state)
    if (Spawn({"cp", r.path, copy}) != 0) state.SkipWithError("cp failed");
  Bytes(state, r);
}

void BM_ReadFile(benchmark::State& state) {
  const Registry& r = RegistryOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string bytes;
    bytes.reserve(r.bytes);
    int fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[64 * 1024];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
  Bytes(state, r);
}

// ---- The program -----------------------------------------------------------------

// The window's load: File > Open, or the start-up before the first paint.
void BM_WindowLoad(benchmark::State& state) {
  const Registry& r = RegistryOf(static_cast<int>(state.range(0)));
  QuietPlatform platform;
  ProfileFile profile((Folder() / "ZeCon.ini").string());
  TZeControll form(platform, profile);
  for (auto _ : state) form.ReadRegistry(r.path);
  if (form.DataPage.ListBox.Count() != static_cast<int>(r.lines.size())) state.SkipWithError("the registry did not load whole");
  Bytes(state, r);
}

// The sorted list given the loaded lines, which are in its order already.
void BM_ListTakesSortedLines(benchmark::State& state) {
  const Registry& r = RegistryOf(static_cast<int>(state.range(0)));
  TListBox list;
  list.SetOrder(RegistryLineLess);
  list.SetSorted(true);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> lines = r.lines;
    state.ResumeTiming();
    list.SetItems(std::move(lines));
  }
}

// zecon-cli send of a button in the middle of the file, with a port that
// cannot be opened: the start, the registry read and the lookup.
void BM_CliSend(benchmark::State& state) {
  const Registry& r = RegistryOf(static_cast<int>(state.range(0)));
  const std::vector<std::string> args = {ZECON_CLI_PATH, "--config", (Folder() / "ZeCon.ini").string(),
                                         "--registry", r.path, "--port", "/nonexistent/tty",
                                         "send", r.userMaker, "USER", "3"};
  // Refused before the port (1) would mean the button was not found.
  if (const int status = Spawn(args); status == 0 || status == 1) state.SkipWithError("send stopped short of the port");
  for (auto _ : state) Spawn(args);
  Bytes(state, r);
}

// One registration's user-caption pass, with the user maker in the middle.
void BM_UserCaptions(benchmark::State& state) {
  const Registry& r = RegistryOf(static_cast<int>(state.range(0)));
  QuietPlatform platform;
  ProfileFile profile((Folder() / "ZeCon.ini").string());
  TZeControll form(platform, profile);
  form.DataPage.ListBox.SetItems(r.lines);
  form.OperationPage.ComboExt.SetText(r.userMaker);
  for (auto _ : state) form.OperationPage.SetUserCaptions();
  if (form.OperationPage.Ext1.Caption().empty()) state.SkipWithError("no caption");
}

#define AT_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CopyFile) AT_SIZES->UseRealTime();
BENCHMARK(BM_ReadFile) AT_SIZES;
BENCHMARK(BM_WindowLoad) AT_SIZES;
BENCHMARK(BM_ListTakesSortedLines) AT_SIZES;
BENCHMARK(BM_CliSend) AT_SIZES->UseRealTime();
BENCHMARK(BM_UserCaptions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zecon

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(zecon::Folder(), ec);
  return 0;
}
