// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the signal plot of a 1,100-character signal, the most the working
// signal holds (550 values), with a correction traced over it: the paint alone
// at the window's size, the paint zoomed in, and the whole redraw that follows
// a change of the working signal (reading the values, correcting, painting).
// The aim is under one frame, 16 ms; "frame_share" is the part of it used.
//
//   QT_QPA_PLATFORM=offscreen signal_plot_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <string>

#include "QtBenchmarkMain.h"
#include "SignalPlot.h"
#include "core/learning/WorkingSignalPlot.h"

namespace {

using namespace zecon;
using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 16.0;

// 550 two-digit values spread over 8 to 240, so a correction of 5 keeps them
// valid and two digits wide.
std::string LongSignalText() {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  unsigned seed = 12345;
  while (text.size() < 1100) {
    seed = seed * 1103515245u + 12345u;
    const int value = 8 + static_cast<int>((seed >> 16) % 233);
    text += kHex[value >> 4];
    text += kHex[value & 0xF];
  }
  return text;
}

// The plot at the size the window opens with.
gui::SignalPlot& Plot() {
  static gui::SignalPlot* plot = [] {
    auto* p = new gui::SignalPlot;  // lives for the program
    p->resize(p->sizeHint());
    return p;
  }();
  return *plot;
}

void Report(benchmark::State& state, double totalMs) {
  state.counters["frame_share"] =
      benchmark::Counter(totalMs / kFrameMs, benchmark::Counter::kAvgIterations);
}

void BM_DrawLongSignal(benchmark::State& state) {
  gui::SignalPlot& plot = Plot();
  plot.showPlot(PlotSignal(true, LongSignalText(), "5", 3000));
  plot.fit();
  if (state.range(0) > 1) plot.zoom(1.0 / static_cast<double>(state.range(0)), plot.plotArea().center().x());
  QImage image(plot.size(), QImage::Format_RGB32);
  double totalMs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    plot.render(&image);
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(image.constBits());
  }
  Report(state, totalMs);
}
// 1: the whole signal in view; 20: zoomed in twentyfold.
BENCHMARK(BM_DrawLongSignal)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterAChange(benchmark::State& state) {
  gui::SignalPlot& plot = Plot();
  // Two working signals of 1,100 characters that differ in their last value.
  const std::string texts[] = {LongSignalText(), LongSignalText().substr(0, 1098) + "10"};
  QImage image(plot.size(), QImage::Format_RGB32);
  plot.fit();
  int correction = 1;
  double totalMs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    correction = correction % 5 + 1;  // a typed correction: a new trace every time
    // The working signal itself changed too, so the whole is shown afresh.
    plot.showPlot(PlotSignal(true, texts[correction % 2], std::to_string(correction), 3000));
    plot.render(&image);
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(image.constBits());
  }
  Report(state, totalMs);
}
BENCHMARK(BM_RedrawAfterAChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zecon::bench::RunQtBenchmarks(argc, argv); }
