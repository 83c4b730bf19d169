// SPDX-License-Identifier: GPL-3.0-or-later
// What the timing programs share: a session host that only keeps what they
// look at, a session run in-process on the 100 ms tick, the ticks a number
// of bytes takes on the line, and a full schedule for the unit.
#pragma once

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "core/link/Commands.h"
#include "core/link/SessionEngine.h"

namespace zecon::bench {

struct Host : SessionHost {
  bool timer = false;
  std::string error;
  int PortItemIndex() const override { return 0; }
  void ErrorOut(const std::string& text) override { error = text; }
  void StatusText(const std::string&) override {}
  void SetTimerEnabled(bool enabled) override { timer = enabled; }
  void InfoReplyComplete() override {}
  void SignalReceived() override {}
  // The learned signal, as a host keeps its working signal.
  bool AcceptSignal(std::string_view text) override {
    signal = text;
    return true;
  }
  std::string signal;
};

struct Result {
  int ticks;
  double seconds;
};

// Starts the script and ticks every 100 ms until the session ends (or 1000 ticks passed).
inline Result Run(SessionEngine& engine, Host& host, std::string_view script) {
  auto start = std::chrono::steady_clock::now();
  engine.StartSession(script);
  auto next = start;
  int ticks = 0;
  while (host.timer && ticks < 1000) {
    next += std::chrono::milliseconds(100);
    std::this_thread::sleep_until(next);
    engine.TimerInt();
    ++ticks;
  }
  return {ticks, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// 100 ms ticks that the bytes take at 960 bytes per second.
inline int LineTicks(std::size_t bytes) { return static_cast<int>(std::ceil(bytes / 96.0)); }

// A timer text that fills the unit's schedule with 60 entries, so that the
// information reply is at its longest.
inline std::string FullSchedule() {
  std::string timer(command::kTimerClear);
  for (int i = 0; i < 60; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "*%02d%02d%02d**%02d*", 10 + i % 7, i % 24, i, i);
    timer += entry;
  }
  return timer;
}

}  // namespace zecon::bench
