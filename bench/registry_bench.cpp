// SPDX-License-Identifier: GPL-3.0-or-later
// The registry file and registration at realistic and large sizes: loading
// and saving 300 DATA entries of 1,100-character signals plus 2,000 CODE
// entries, against reading and writing the same bytes in-process (the least
// any load or save costs); loading 100,000 unsorted lines and 10,000 makers;
// and registering one entry into lists of 1,000 to 100,000 lines (a sorted
// insert, linear, and the user-caption pass over the user maker's lines).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "form/shell/TZeControll.h"
#include "core/link/SerialPort.h"
#include "QuietPlatform.h"
#include "core/registry/RegistryFile.h"
#include "core/settings/ProfileFile.h"

namespace zecon {
namespace {

using bench::QuietPlatform;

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
    form.DataPage.ListBox.Add("Maker" + std::to_string(i % 20) + " TV1 " + std::to_string(i % 15 + 1) +
                     " DATA Sig" + std::to_string(i) + " " + std::to_string(slot));
  }
  for (int i = 0; i < 2000; ++i)
    form.DataPage.ListBox.Add("Maker" + std::to_string(i % 40) + " USER " + std::to_string(i % 6 + 1) +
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
  if (b.form->DataPage.ListBox.Count() != 2300) state.SkipWithError("the registry did not load whole");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadLargeRegistry)->Unit(benchmark::kMillisecond);

// The yardsticks: the same bytes read into memory, and written to a new
// file and flushed to disk, in this process, as a load and a save do at the
// least.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

void BM_ReadLargeRegistryBytes(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  const std::string path = b.File("large.txt");
  b.form->WriteRegistry(path);
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadLargeRegistryBytes)->Unit(benchmark::kMillisecond);

void BM_WriteLargeRegistryBytes(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  const std::string path = b.File("large.txt");
  b.form->WriteRegistry(path);
  const std::string bytes = ReadAll(path);
  const std::string copy = b.File("copy.txt");
  for (auto _ : state) {
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) state.SkipWithError("the copy could not be written");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteLargeRegistryBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file of `lines` CODE lines in an order far from sorted, with `makers`
// distinct makers (each in any letter case only once).
std::string UnsortedFile(int lines, int makers) {
  std::string file;
  file.reserve(static_cast<std::size_t>(lines) * 40);
  unsigned state = 12345;
  for (int i = 0; i < lines; ++i) {
    state = state * 1103515245u + 12345u;
    int maker = static_cast<int>((state >> 8) % static_cast<unsigned>(makers));
    file += "Mk" + std::to_string(maker) + " TV1 " + std::to_string(i % 15 + 1) + " CODE C" +
            std::to_string(state >> 16) + " " + std::to_string(i % 100) + "*\r\n";
  }
  return file;
}

void LoadFile(benchmark::State& state, const std::string& bytes, int expectedLines) {
  Bench b;
  const std::string path = b.File("big.txt");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  for (auto _ : state) b.form->ReadRegistry(path);
  if (b.form->DataPage.ListBox.Count() != expectedLines) state.SkipWithError("the registry did not load whole");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// 100,000 lines in no order, among 50 makers: the sorting of the list.
void BM_LoadUnsorted100000Lines(benchmark::State& state) {
  LoadFile(state, UnsortedFile(100000, 50), 100000);
}
BENCHMARK(BM_LoadUnsorted100000Lines)->Unit(benchmark::kMillisecond);

// 20,000 lines among 10,000 makers: the maker lists.
void BM_Load10000Makers(benchmark::State& state) {
  std::string file;
  for (int i = 0; i < 10000; ++i)
    file += "Maker" + std::to_string((i * 7919) % 10000) + " TV1 1 CODE None 01*\r\n" + "maker" +
            std::to_string((i * 7919) % 10000) + " USER 1 CODE None 02*\r\n";
  LoadFile(state, file, 20000);
}
BENCHMARK(BM_Load10000Makers)->Unit(benchmark::kMillisecond);

// The pure reader alone over the same bytes, without the form.
void BM_ReadLinesLargeRegistry(benchmark::State& state) {
  Bench b;
  FillLarge(*b.form);
  std::string bytes = BuildRegistryFile(b.form->DataPage.ListBox.Items(), b.form->Signals);
  for (auto _ : state) {
    std::vector<RegistryWords> lines;
    RegistryLineReader reader([&lines](const RegistryWords& words) { lines.push_back(words); });
    reader.Feed(bytes);
    reader.Finish();
    benchmark::DoNotOptimize(lines);
  }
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
    form.DataPage.ListBox.Add("Maker" + std::to_string(i % 50) + " USER " + std::to_string(i % 6 + 1) +
                     " CODE C" + std::to_string(i) + " " + std::to_string(i % 100) + "*");
  form.OperationPage.ComboExt.SetText("Maker7");
  const std::string line = "Maker25 USER 3 CODE New 42*";
  for (auto _ : state) {
    int at = form.DataPage.ListBox.Add(line);
    form.DataPage.RefreshTotal();
    form.OperationPage.SetUserCaptions();
    form.DataPage.ListBox.Delete(at);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_RegisterOne)->RangeMultiplier(10)->Range(1000, 100000)->Arg(3000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace zecon

BENCHMARK_MAIN();
