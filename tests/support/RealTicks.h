// SPDX-License-Identifier: GPL-3.0-or-later
// A click on a form whose port is real, followed by the view's 100 ms ticks
// on the clock, as the window runs a session.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "form/shell/TZeControll.h"

namespace zecon::test {

// Runs the handler as a click, then ticks every 100 ms while the session it
// started runs, at most 200 ticks. Whether it ended is the caller's to check.
inline void ClickOnRealTicks(TZeControll& form, const std::function<void()>& handler) {
  form.Dispatch(handler);
  auto next = std::chrono::steady_clock::now();
  for (int ticks = 0; form.Timer.Enabled() && ticks < 200; ++ticks) {
    next = std::max(next, std::chrono::steady_clock::now()) + std::chrono::milliseconds(100);
    std::this_thread::sleep_until(next);
    form.Dispatch([&] { form.TimerInt(); });
  }
}

}  // namespace zecon::test
