// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve against its own mosquitto: a press's way to the line, the
// idle service's CPU time and wake-ups, and its resident size with 2,000
// buttons, each beside what it is measured against.
//
// Press to first byte. A press of a CODE entry runs "QCQ": StartSession opens
// the port and writes the first "Q" in the same pass, before any tick; the
// 100 ms ticks only pace the waits for the unit's answers. So the least the
// protocol allows is zero ticks, 0 ms: all that stands between the press and
// the first byte is the program's own work (the broker's delivery, the
// registry's read, the port's opening). Target: the median of 100 presses
// within 0 ms + 20 ms. The bench plays the unit itself (the simulator's core
// on a pseudo-terminal of its own), so it sees the moment the byte arrives.
//
// Idle: no press for --idle-seconds (60), beside `sleep` for the same time.
// An idle service wakes only for the MQTT keep-alive: its check, a quarter of
// the keep-alive apart (the library alone knows when the ping is due), and
// the ping's answer. Target: wake-ups within sleep's + those, CPU time
// within sleep's + one clock tick (10 ms, the resolution of /proc/PID/stat).
//
// Resident size: VmRSS of the idle service with 2,000 buttons announced,
// beside the peak of `zecon-cli --version`, and what the buttons add to a
// service with two.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HomeAssistant.h"
#include "Unit.h"
#include "core/registry/SignalRegistry.h"
#include "support/Mqtt.h"
#include "support/Pty.h"

namespace {

using namespace std::chrono_literals;
using zecon::test::Child;
using zecon::test::HaClient;
using zecon::test::Message;
using Clock = std::chrono::steady_clock;

const std::string kSent = "送信しました";
constexpr double kPressAllowanceMs = 20;
constexpr auto kBetweenPresses = std::chrono::milliseconds(100);
constexpr int kRegistryButtons = 2000;

// ---- Children and files gone on every way out ----------------------------------

// The children's ids for the signal handler: their destructors do not run
// when the bench is interrupted.
constexpr int kMaxChildren = 8;
std::atomic<pid_t> gChildren[kMaxChildren];

// Every file the bench makes in its folder, and the folder last, as full
// paths made before any child starts: the handler may only unlink them.
constexpr const char* kFileNames[] = {"broker.conf",    "broker.err", "serve.ini", "bench-press.err",
                                      "bench-idle.err", "press.txt",  "large.txt", "sleep.err",
                                      "version.err"};
constexpr std::size_t kPaths = std::size(kFileNames) + 1;
char gPaths[kPaths][PATH_MAX];

void NameFiles(const std::string& folder) {
  for (std::size_t i = 0; i < std::size(kFileNames); ++i)
    std::snprintf(gPaths[i], sizeof gPaths[i], "%s/%s", folder.c_str(), kFileNames[i]);
  std::snprintf(gPaths[kPaths - 1], sizeof gPaths[kPaths - 1], "%s", folder.c_str());
}

void Track(pid_t pid) {
  for (auto& slot : gChildren) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, pid)) return;
  }
}

void Untrack(pid_t pid) {
  for (auto& slot : gChildren) {
    pid_t tracked = pid;
    slot.compare_exchange_strong(tracked, 0);
  }
}

// Only what may be done in a signal handler: kill, waitpid, unlink, rmdir.
void CleanUpAndDie(int sig) {
  for (auto& slot : gChildren) {
    if (const pid_t pid = slot.exchange(0); pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  for (std::size_t i = 0; i + 1 < kPaths; ++i) unlink(gPaths[i]);
  rmdir(gPaths[kPaths - 1]);
  signal(sig, SIG_DFL);
  raise(sig);
}

// A child of the bench, known to the signal handler while the object lives;
// ~Child kills it on every other way out.
class Tracked {
 public:
  explicit Tracked(std::unique_ptr<Child> child) : child_(std::move(child)), pid_(child_->Pid()) { Track(pid_); }
  ~Tracked() { Untrack(pid_); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  pid_t Pid() const { return pid_; }
  Child& Get() { return *child_; }

 private:
  std::unique_ptr<Child> child_;
  pid_t pid_;
};

// ---- /proc ---------------------------------------------------------------------

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// utime + stime of the whole process, in milliseconds.
std::optional<double> CpuMs(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may hold spaces: the fields are counted after it.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  // f[0] is field 3 (the state); utime and stime are fields 14 and 15.
  if (f.size() < 13) return std::nullopt;
  const double ticks = std::stod(f[11]) + std::stod(f[12]);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A "Name: value kB" or "Name: value" line of a status file.
std::optional<long> StatusField(const std::string& status, const std::string& name) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

// Voluntary and forced context switches of every thread: each is one time the
// process was woken (or put off) by the scheduler.
std::optional<long> WakeUps(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  long sum = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const std::string status = ReadAll(task.path() / "status");
    const auto voluntary = StatusField(status, "voluntary_ctxt_switches");
    const auto forced = StatusField(status, "nonvoluntary_ctxt_switches");
    if (!voluntary || !forced) continue;
    sum += *voluntary + *forced;
    any = true;
  }
  if (!any) return std::nullopt;
  return sum;
}

struct Usage {
  double cpuMs = 0;
  long wakeUps = 0;
};

std::optional<Usage> UsageOf(pid_t pid) {
  const auto cpu = CpuMs(pid);
  const auto wakeUps = WakeUps(pid);
  if (!cpu || !wakeUps) return std::nullopt;
  return Usage{*cpu, *wakeUps};
}

// ---- The broker and the service ------------------------------------------------

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::size_t CountWhere(HaClient& ha, const std::function<bool(const Message&)>& match) {
  const std::vector<Message> all = ha.Messages();
  return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), match));
}

class Bench {
 public:
  explicit Bench(std::string folder) : folder_(std::move(folder)) {}

  // One of kFileNames.
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // The broker, and a client that plays Home Assistant; false, with a message, when it does not answer.
  bool StartBroker() {
    if (!OnPath("mosquitto")) {
      std::fprintf(stderr, "serve_timing: mosquitto is not on PATH (Debian: apt-get install mosquitto)\n");
      return false;
    }
    port_ = zecon::test::FreePort();
    // The broker as Debian ships it (Nagle's algorithm on): see the pause
    // between two presses.
    broker_ = std::make_unique<Tracked>(zecon::test::StartBroker(port_, File("broker.conf"), File("broker.err"),
                                                                 "allow_anonymous true\n"));
    ha_ = std::make_unique<HaClient>(port_);
    // A message of its own coming back proves the broker is there; retained,
    // as the client's subscription may not have been made yet.
    ha_->Publish("bench/probe", "probe", true);
    if (!ha_->WaitFor([](const std::vector<Message>& all) { return HaClient::Count(all, "bench/probe", "probe") > 0; },
                      10s)) {
      std::fprintf(stderr, "serve_timing: mosquitto did not answer on 127.0.0.1:%d\n%s", port_,
                   ReadAll(File("broker.err")).c_str());
      return false;
    }
    return true;
  }

  HaClient& Ha() { return *ha_; }

  // zecon-cli serve on `registry`, with `port` as the unit's line; null, with
  // a message, when it does not say it is online.
  std::unique_ptr<Tracked> StartService(const std::string& node, const std::string& registry,
                                        const std::string& port) {
    std::ofstream(File("serve.ini"), std::ios::binary) << "[Com]\r\nFirstSend=0\r\n";
    const std::string errFile = File(node + ".err");
    auto service = std::make_unique<Tracked>(std::make_unique<Child>(
        std::vector<std::string>{ZECON_CLI_PATH, "--config", File("serve.ini"), "--registry", registry, "--port",
                                 port, "serve", "--mqtt", "mqtt://127.0.0.1:" + std::to_string(port_),
                                 "--node-id", node},
        errFile, std::vector<std::pair<std::string, std::string>>{{"LANG", "C"}}));
    const std::string availability = "zecon/" + node + "/availability";
    if (!ha_->WaitFor([&](const std::vector<Message>& all) { return HaClient::Count(all, availability, "online") > 0; },
                      30s)) {
      std::fprintf(stderr, "serve_timing: zecon-cli serve did not come online\n%s", ReadAll(errFile).c_str());
      return nullptr;
    }
    return service;
  }

 private:
  std::string folder_;
  int port_ = 0;
  std::unique_ptr<Tracked> broker_;
  std::unique_ptr<HaClient> ha_;
};

// ---- 1. Press to first byte ----------------------------------------------------

// The simulated unit on the master side of `pty`: answers what arrives until
// the service reports the press's result (its payload) or `limit` passes.
std::optional<std::string> PlayUnitUntilResult(const zecon::test::Pty& pty, zecon::sim::Unit& unit, HaClient& ha,
                                               const std::string& resultTopic, std::size_t resultsBefore,
                                               std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  auto lastInput = Clock::now();
  char chunk[512];
  while (Clock::now() < deadline) {
    pollfd p{pty.Master(), POLLIN, 0};
    if (poll(&p, 1, 5) == 1) {
      const ssize_t n = read(pty.Master(), chunk, sizeof chunk);
      if (n > 0) {
        lastInput = Clock::now();
        const std::string answer = unit.Receive(std::string_view(chunk, static_cast<std::size_t>(n)));
        if (!answer.empty()) pty.SendToPort(answer);
      }
    } else if (unit.Pending() && Clock::now() - lastInput >= 50ms) {
      // A command with no closing form ends with the line's quiet, as the unit's does.
      if (const std::string answer = unit.Pause(); !answer.empty()) pty.SendToPort(answer);
    }
    const std::vector<Message> all = ha.Messages();
    std::size_t results = 0;
    for (const Message& m : all) {
      if (m.topic == resultTopic && ++results > resultsBefore) return m.payload;
    }
  }
  return std::nullopt;
}

double Percentile(std::vector<double> sorted, double fraction) {
  // Nearest rank.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

double Median(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// VmRSS of a running process, in KiB.
std::optional<long> ResidentKiB(pid_t pid) {
  return StatusField(ReadAll("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
}

// `smallRss`: the service's VmRSS with the two buttons of this registry, as
// it came online; what the 2,000 buttons add is seen against it.
bool PressToFirstByte(Bench& bench, int presses, std::optional<long>& smallRss) {
  zecon::test::Pty pty;
  if (!pty.Ok()) {
    std::fprintf(stderr, "serve_timing: no pseudo-terminal: %s\n", std::strerror(errno));
    return false;
  }
  const std::string registry = bench.File("press.txt");
  std::ofstream(registry, std::ios::binary) << "BENCH TV2 1 CODE Power 10*\r\n"
                                            << "BENCH TV2 4 CODE Mute 12*\r\n";
  const std::string node = "bench-press";
  auto service = bench.StartService(node, registry, pty.Path());
  if (!service) return false;
  smallRss = ResidentKiB(service->Pid());

  zecon::sim::Unit unit;
  HaClient& ha = bench.Ha();
  const std::string resultTopic = "zecon/" + node + "/result";
  const std::string pressTopic = "zecon/" + node + "/BENCH-TV2-1/press";
  std::vector<double> ms;
  for (int i = 0; i < presses; ++i) {
    // What a late answer left on the line would only blur the next press.
    tcflush(pty.Slave(), TCIOFLUSH);
    unit.Hangup();
    // Presses a person makes are seconds apart. One that follows the last
    // result at once would wait for the broker's batching (it holds a small
    // packet until the service's delayed ACK of the result's PUBACK, about
    // 40 ms), not for the service.
    std::this_thread::sleep_for(kBetweenPresses);
    const std::size_t before = CountWhere(ha, [&](const Message& m) { return m.topic == resultTopic; });
    pollfd p{pty.Master(), POLLIN, 0};
    const auto pressed = Clock::now();
    ha.Publish(pressTopic, "PRESS");
    if (poll(&p, 1, 10000) != 1) {
      std::fprintf(stderr, "serve_timing: press %d: nothing reached the line in 10 s\n", i + 1);
      return false;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    const auto result = PlayUnitUntilResult(pty, unit, ha, resultTopic, before, 10s);
    if (!result || *result != kSent) {
      std::fprintf(stderr, "serve_timing: press %d: %s\n", i + 1,
                   result ? ("the service said: " + *result).c_str() : "no result in 10 s");
      return false;
    }
  }
  std::sort(ms.begin(), ms.end());
  const double median = Median(ms);
  const double least = 0;
  std::printf("press to first byte (%d presses)  median %6.2f ms, min %6.2f ms, 90th %6.2f ms"
              " | least 0 ticks %5.2f ms + %.0f ms = %5.2f ms | %s\n",
              presses, median, ms.front(), Percentile(ms, 0.9), least, kPressAllowanceMs,
              least + kPressAllowanceMs, median <= least + kPressAllowanceMs ? "within" : "SLOWER");
  return service->Get().Stop() == 0;
}

// ---- 2. Idle, and 3. resident size ----------------------------------------------

// 2,000 buttons: every button of every panel, maker after maker, each a
// CODE entry (a code is two digits and "*" or "#").
std::string LargeRegistry() {
  std::string text;
  int made = 0;
  for (int maker = 0; made < kRegistryButtons; ++maker) {
    for (const zecon::TCategory& category : zecon::kCategories) {
      for (int number = 1; number <= category.Buttons && made < kRegistryButtons; ++number, ++made) {
        char line[80];
        std::snprintf(line, sizeof line, "MAKER%03d %s %d CODE Button%02d %02d%c\r\n", maker,
                      std::string(category.Name).c_str(), number,
                      number, made % 100, made % 2 ? '*' : '#');
        text += line;
      }
    }
  }
  return text;
}

// Peak resident size of `zecon-cli --version`, in KiB.
std::optional<long> VersionPeakKiB(Bench& bench) {
  Tracked version(std::make_unique<Child>(std::vector<std::string>{ZECON_CLI_PATH, "--version"},
                                          bench.File("version.err")));
  rusage usage{};
  const int status = version.Get().Wait(&usage);
  if (status != 0) {
    std::fprintf(stderr, "serve_timing: zecon-cli --version exited with %d\n", status);
    return std::nullopt;
  }
  return usage.ru_maxrss;
}

// Waits until `pid` runs `program` (the exec is done), so that its figures are the program's.
bool Runs(pid_t pid, const std::string& program) {
  for (int i = 0; i < 500; ++i) {
    std::string comm = ReadAll("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == program) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

bool IdleAndResident(Bench& bench, int idleSeconds, std::optional<long> smallRss) {
  const std::string registry = bench.File("large.txt");
  std::ofstream(registry, std::ios::binary) << LargeRegistry();
  zecon::test::BarePty line;  // never opened: no press is made
  const std::string node = "bench-idle";
  HaClient& ha = bench.Ha();
  auto service = bench.StartService(node, registry, line.Path());
  if (!service) return false;

  // Every button's config, the clock's and the result sensor's.
  const std::string configs = "homeassistant/";
  const std::string ofNode = "/" + node + "/";
  auto announced = [&](const std::vector<Message>& all) {
    std::set<std::string> topics;
    for (const Message& m : all)
      if (m.topic.rfind(configs, 0) == 0 && m.topic.find(ofNode) != std::string::npos && !m.payload.empty())
        topics.insert(m.topic);
    return topics.size();
  };
  const std::size_t want = kRegistryButtons + 2;
  if (!ha.WaitFor([&](const std::vector<Message>& all) { return announced(all) >= want; }, 60s)) {
    std::fprintf(stderr, "serve_timing: %zu of %zu configs announced\n", announced(ha.Messages()), want);
    return false;
  }

  Tracked sleeper(std::make_unique<Child>(
      std::vector<std::string>{"sleep", std::to_string(idleSeconds + 30)}, bench.File("sleep.err")));
  if (!Runs(sleeper.Pid(), "sleep")) {
    std::fprintf(stderr, "serve_timing: sleep did not start\n");
    return false;
  }
  const auto serviceStart = UsageOf(service->Pid());
  const auto sleepStart = UsageOf(sleeper.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const auto serviceEnd = UsageOf(service->Pid());
  const auto sleepEnd = UsageOf(sleeper.Pid());
  const std::string status = ReadAll("/proc/" + std::to_string(service->Pid()) + "/status");
  if (!serviceStart || !sleepStart || !serviceEnd || !sleepEnd) {
    std::fprintf(stderr, "serve_timing: a process went away during the idle window\n");
    return false;
  }
  const double serviceCpu = serviceEnd->cpuMs - serviceStart->cpuMs;
  const double sleepCpu = sleepEnd->cpuMs - sleepStart->cpuMs;
  const long serviceWakeUps = serviceEnd->wakeUps - serviceStart->wakeUps;
  const long sleepWakeUps = sleepEnd->wakeUps - sleepStart->wakeUps;
  const long allowedWakeUps = sleepWakeUps + idleSeconds / zecon::cli::ha::kKeepAliveCheckSeconds +
                              (idleSeconds + zecon::cli::ha::kKeepAliveSeconds - 1) / zecon::cli::ha::kKeepAliveSeconds;
  const double clockTickMs = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const bool quiet = serviceWakeUps <= allowedWakeUps && serviceCpu <= sleepCpu + clockTickMs;
  std::printf("idle %d s, %d buttons: CPU %6.0f ms, %5ld wake-ups | sleep %d: CPU %4.0f ms, %3ld wake-ups;"
              " allowed %4.0f ms, %3ld wake-ups | %s\n",
              idleSeconds, kRegistryButtons, serviceCpu, serviceWakeUps, idleSeconds, sleepCpu, sleepWakeUps,
              sleepCpu + clockTickMs, allowedWakeUps, quiet ? "within" : "MORE");

  const auto rss = StatusField(status, "VmRSS");
  const auto peak = StatusField(status, "VmHWM");
  const auto version = VersionPeakKiB(bench);
  if (!rss || !peak || !version) {
    std::fprintf(stderr, "serve_timing: no resident size\n");
    return false;
  }
  std::printf("resident, %d buttons announced: VmRSS %6ld KiB (peak %6ld KiB) | zecon-cli --version peak %6ld KiB\n",
              kRegistryButtons, *rss, *peak, *version);
  if (smallRss) {
    std::printf("resident, 2 buttons: VmRSS %6ld KiB; the other %d buttons add %ld KiB, %.0f bytes a button\n",
                *smallRss, kRegistryButtons - 2, *rss - *smallRss,
                static_cast<double>(*rss - *smallRss) * 1024.0 / (kRegistryButtons - 2));
  }
  return service->Get().Stop() == 0;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--idle-seconds N] [--presses N]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int idleSeconds = 60;
  int presses = 100;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if ((option == "--idle-seconds" || option == "--presses") && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 1 || value > 3600) return Usage(argv[0]);
      (option == "--presses" ? presses : idleSeconds) = static_cast<int>(value);
    } else {
      return Usage(argv[0]);
    }
  }
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, CleanUpAndDie);
  // A write to a broker that went away fails rather than ending the bench
  // with its children left behind.
  signal(SIGPIPE, SIG_IGN);

  char folderTemplate[] = "/tmp/zecon-serve-bench-XXXXXX";
  if (!mkdtemp(folderTemplate)) {
    std::fprintf(stderr, "serve_timing: no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string folder = folderTemplate;
  NameFiles(folder);
  int status = 1;
  {
    Bench bench(folder);
    std::optional<long> smallRss;
    if (bench.StartBroker() && PressToFirstByte(bench, presses, smallRss) &&
        IdleAndResident(bench, idleSeconds, smallRss))
      status = 0;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
