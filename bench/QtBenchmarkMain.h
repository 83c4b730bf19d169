// SPDX-License-Identifier: GPL-3.0-or-later
// The main() of a Google Benchmark program that measures Qt widgets: the
// benchmarks run inside one QApplication, offscreen unless told otherwise.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace zecon::bench {

inline int RunQtBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zecon::bench
