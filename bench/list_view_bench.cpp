// SPDX-License-Identifier: GPL-3.0-or-later
// The registry list in the window at 100,000 lines: one line added (and
// taken out again, untimed) and one line selected, each followed by the
// window's sync and the event loop's layout and paint, as after a handler.
//
//   QT_QPA_PLATFORM=offscreen list_view_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include <memory>
#include <string>

#include "QtBenchmarkMain.h"
#include "MainWindow.h"
#include "QtPlatform.h"
#include "form/shell/TZeControll.h"
#include "core/settings/ProfileFile.h"

namespace {

using namespace zecon;

struct Window {
  Window()
      : platform([](const std::string&) { return std::string(); }),
        profile("/nonexistent/ZeCon.ini"),
        form(platform, profile),
        window(form) {
    platform.setWindow(&window);
    for (int i = 0; i < 100000; ++i)
      form.DataPage.ListBox.Add("Maker" + std::to_string(i % 97) + " TV1 " + std::to_string(i % 15 + 1) +
                       " CODE C" + std::to_string(i) + " " + std::to_string(i % 100) + "*");
    form.TabbedNotebook1.SetPage(kPageData);
    window.show();
    window.sync();
    QApplication::processEvents();
  }
  gui::QtPlatform platform;
  ProfileFile profile;
  TZeControll form;
  gui::MainWindow window;
};

Window& TheWindow() {
  static Window* w = new Window;  // lives for the program, as the window does
  return *w;
}

void BM_AddOneLineAt100000(benchmark::State& state) {
  Window& w = TheWindow();
  for (auto _ : state) {
    int at = w.form.DataPage.ListBox.Add("Maker50 TV1 3 CODE New 42*");
    w.window.sync();
    QApplication::processEvents();
    state.PauseTiming();
    w.form.DataPage.ListBox.Delete(at);
    w.window.sync();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneLineAt100000)->Unit(benchmark::kMillisecond);

void BM_SelectOneLineAt100000(benchmark::State& state) {
  Window& w = TheWindow();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    w.form.DataPage.ListBox.SetSelected(50000, on);
    w.form.DataPage.ListBox.SetItemIndex(on ? 50000 : -1);
    w.window.sync();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_SelectOneLineAt100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zecon::bench::RunQtBenchmarks(argc, argv); }
