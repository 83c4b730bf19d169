// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of the main window beside a bare QWidget on the same machine:
// from the process being started (the same binary and libraries on both
// sides, so the same loading and QApplication construction) to the window's
// first paint. Each sample is a fresh process (this program run again with
// --child=...), so neither side profits from the other's warm caches.
//
//   QT_QPA_PLATFORM=offscreen startup_bench [--rounds N]
//
// For profiling one start alone: STARTUP_EXIT=1 startup_bench --child=main
// (or label, bare) ends the child right after its first paint, before the
// late pages are built and before anything is torn down.
//
// Prints the median of each side and the window's ratio to the window with one
// Japanese label (what any Japanese window costs: the font database and a
// face); the aim is a ratio within 1.2.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Fonts.h"
#include "MainWindow.h"
#include "QtJapanese.h"
#include "QtPlatform.h"
#include "WindowStyle.h"
#include "app/TZeControll.h"
#include "settings/ProfileFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ends the event loop right after the watched widget's first paint has run.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(Clock::time_point start) : start_(start) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued, so it runs once the paint itself has finished.
      QTimer::singleShot(0, this, [this] {
        const Clock::time_point now = Clock::now();
        // The steady clock is the system's monotonic clock, the same in the parent.
        std::printf("%lld %.3f\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               now.time_since_epoch()).count()),
                    std::chrono::duration<double, std::milli>(now - start_).count());
        std::fflush(stdout);
        if (std::getenv("STARTUP_EXIT")) _exit(0);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  Clock::time_point start_;
  bool seen_ = false;
};

int RunChild(const std::string& what, int argc, char** argv) {
  QApplication app(argc, argv);
  const Clock::time_point start = Clock::now();
  FirstPaint watcher(start);
  if (what == "bare") {
    QWidget widget;
    widget.resize(497, 356);
    widget.installEventFilter(&watcher);
    widget.show();
    return QApplication::exec();
  }
  if (what == "label") {
    // The least a window with Japanese text costs: the font database and one face.
    QLabel label(QStringLiteral("ZEKU-17学習リモコンコントローラー"));
    label.setFont(zecon::gui::ToQFont({"System", 0, 16}));
    label.resize(497, 356);
    label.installEventFilter(&watcher);
    label.show();
    return QApplication::exec();
  }
  // The program's own start-up as main() does it: Qt's Japanese texts,
  // style, settings (none yet), form, window, GetParam.
  zecon::gui::InstallQtJapanese(app);
  zecon::gui::InstallWindowStyle();
  // The settings file where the program looks for it: the parent points
  // $XDG_CONFIG_HOME at a fresh folder, so there is none yet.
  zecon::ProfileFile profile(zecon::DefaultProfilePath());
  zecon::gui::QtPlatform platform([](const std::string&) { return std::string(); });
  zecon::TZeControll form(platform, profile);
  zecon::gui::MainWindow window(form, nullptr, zecon::gui::PageBuild::kLater);
  platform.setWindow(&window);
  window.link().Forward([&form] { form.GetParam(); });
  window.installEventFilter(&watcher);
  window.show();
  return QApplication::exec();
}

extern "C" char** environ;

struct Sample {
  double fromSpawn = -1;         // ms from starting the process to the first paint
  double fromApplication = -1;   // ms from QApplication constructed to the first paint
};

Sample RunSample(const char* self, const char* what) {
  Sample sample;
  int out[2];
  if (pipe(out) != 0) return sample;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string option = std::string("--child=") + what;
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(option.c_str()), nullptr};
  const Clock::time_point spawned = Clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return sample;
  }
  std::FILE* in = fdopen(out[0], "r");
  long long paintedNs = 0;
  double fromApplication = -1;
  if (in && std::fscanf(in, "%lld %lf", &paintedNs, &fromApplication) == 2) {
    const auto painted = Clock::time_point(std::chrono::nanoseconds(paintedNs));
    sample.fromSpawn = std::chrono::duration<double, std::milli>(painted - spawned).count();
    sample.fromApplication = fromApplication;
  }
  if (in) std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return sample;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--child=", 8) == 0) return RunChild(argv[i] + 8, argc, argv);

  int rounds = 15;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

  // Neither side may find a real display or settings of the user's.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';

  struct Side {
    const char* child;
    const char* title;
    std::vector<double> fromSpawn, fromApplication;
  };
  Side sides[] = {{"bare", "bare QWidget shown", {}, {}},
                  {"label", "Japanese QLabel shown", {}, {}},
                  {"main", "ZeCon window shown", {}, {}}};
  // Interleaved, so that a noisy moment of the machine hits every side alike.
  for (int i = 0; i < rounds; ++i) {
    for (Side& side : sides) {
      const Sample sample = RunSample(self, side.child);
      if (sample.fromSpawn < 0) {
        std::fprintf(stderr, "startup_bench: a %s sample failed\n", side.child);
        return 1;
      }
      side.fromSpawn.push_back(sample.fromSpawn);
      side.fromApplication.push_back(sample.fromApplication);
    }
  }
  std::printf("medians of %d runs          from process start   from QApplication\n", rounds);
  for (const Side& side : sides)
    std::printf("%-24s %10.2f ms        %10.2f ms\n", side.title, Median(side.fromSpawn),
                Median(side.fromApplication));
  const double bare = Median(sides[0].fromSpawn), label = Median(sides[1].fromSpawn),
               window = Median(sides[2].fromSpawn);
  std::printf("ratio to the bare QWidget:    %6.2f\n", bare > 0 ? window / bare : 0.0);
  std::printf("ratio to the Japanese QLabel: %6.2f   (aim: within 1.20)\n", label > 0 ? window / label : 0.0);
  return 0;
}
