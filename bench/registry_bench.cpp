// The registry file and registration at realistic and large sizes: loading
// and saving 300 DATA entries of 1,100-character signals plus 2,000 CODE
// entries, and registering one entry into lists of 1,000 to 10,000 lines
// (a sorted insert and the user-caption pass, both linear).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/TZeControll.h"
#include "link/SerialPort.h"
#include "registry/RegistryFile.h"
#include "settings/ProfileFile.h"

namespace zecon {
namespace {

class NoPort : public SerialPort {
 public:
  std::int16_t OpenPort(const std::string&) override { return -1; }
  int ClosePort(std::int16_t) override { return 0; }
  int WritePort(std::int16_t, const char*, int count) override { return count; }
  int ReadPort(std::int16_t, char*, int) override { return 0; }
  int FlushPort(std::int16_t) override { return 0; }
  int PortQueue(std::int16_t, int) override { return 0; }
};

class QuietPlatform : public Platform {
 public:
  TMsgAnswer MessageBox(const std::string&, const std::string&, TMsgButtons) override {
    return TMsgAnswer::Ok;
  }
  std::optional<std::string> OpenFileDialog(const TFileDialogRequest&) override { return {}; }
  std::optional<std::string> SaveFileDialog(const TFileDialogRequest&) override { return {}; }
  std::optional<TFont> FontDialog(const TFont&) override { return {}; }
  void Beep() override {}
  void Help(const std::string&, int) override {}
  void ShowAbout() override {}
  void ShowException(const std::string&) override {}
  SerialPort& Serial() override { return port; }
  NoPort port;
};

// A folder of its own and a form in it.
struct Bench {
  Bench() {
    folder = std::filesystem::temp_directory_path() / ("zecon-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    profile = std::make_unique<ProfileFile>((folder / "ZeCon.ini").string());
    form = std::make_unique<TZeControll>(platform, *profile);
  }
  ~Bench() {
    form.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string File(const char* name) const { return (folder / name).string(); }

  std::filesystem::path folder;
  QuietPlatform platform;
  std::unique_ptr<ProfileFile> profile;
  std::unique_ptr<TZeControll> form;
};

std::string Signal(int n) {
  std::string s;
  for (int i = 0; i < 550; ++i) {
    static const char hex[] = "0123456789ABCDEF";
    int v = (n * 31 + i * 7) & 0xFF;
    s += hex[v >> 4];
    s += hex[v & 15];
  }
  return s;  // 1,100 characters
}

// 300 DATA entries with 1,100-character signals and 2,000 CODE entries.
void FillLarge(TZeControll& form) {
  for (int i = 0; i < 300; ++i) {
    int slot = form.Signals.Store(Signal(i));
    form.ListBox.Add("Maker" + std::to_string(i % 20) + " TV1 " + std::to_string(i % 15 + 1) +
                     " DATA Sig" + std::to_string(i) + " " + std::to_string(slot));
  }
  for (int i = 0; i < 2000; ++i)
    form.ListBox.Add("Maker" + std::to_string(i % 40) + " USER " + std::to_string(i % 6 + 1) +
                     " CODE C" + std::to_string(i) + " " + std::to_string(i % 100) + "*");
}

void BM_SaveLargeRegistry(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  const std::string path = b.File("large.txt");
  for (auto _ : state) b.form->WriteRegistry(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveLargeRegistry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadLargeRegistry(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  const std::string path = b.File("large.txt");
  b.form->WriteRegistry(path);
  for (auto _ : state) b.form->ReadRegistry(path);
  if (b.form->ListBox.Count() != 2300) state.SkipWithError("the registry did not load whole");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadLargeRegistry)->Unit(benchmark::kMillisecond);

// The yardstick: copying the same file with cp (a process start and a copy).
void BM_CopyLargeRegistryWithCp(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  const std::string path = b.File("large.txt");
  b.form->WriteRegistry(path);
  const std::string command = "cp '" + path + "' '" + b.File("copy.txt") + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
}
BENCHMARK(BM_CopyLargeRegistryWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pure reader alone over the same bytes, without the form.
void BM_ReadLinesLargeRegistry(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  std::string bytes = BuildRegistryFile(b.form->ListBox.Items(), b.form->Signals);
  for (auto _ : state) benchmark::DoNotOptimize(ReadRegistryLines(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadLinesLargeRegistry)->Unit(benchmark::kMillisecond);

// One registration into a list of N lines: the sorted insert, the count and
// the user-caption pass; the line is taken out again so that N stays.
void BM_RegisterOne(benchmark::State& state) {
  Bench b;
  TZeControll& form = *b.form;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i)
    form.ListBox.Add("Maker" + std::to_string(i % 50) + " USER " + std::to_string(i % 6 + 1) +
                     " CODE C" + std::to_string(i) + " " + std::to_string(i % 100) + "*");
  form.ComboExt.SetText("Maker7");
  const std::string line = "Maker25 USER 3 CODE New 42*";
  for (auto _ : state) {
    int at = form.ListBox.Add(line);
    form.RefreshTotal();
    form.SetUserCaptions();
    form.ListBox.Delete(at);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_RegisterOne)->RangeMultiplier(10)->Range(1000, 10000)->Arg(3000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace zecon

BENCHMARK_MAIN();
