// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated unit on a hand-driven clock, with its log kept for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Unit.h"

namespace zecon::sim::test {

class UnitFixture : public ::testing::Test {
 protected:
  // 1996-05-12 21:05:33 local, a Sunday.
  static constexpr std::int64_t kStartMs = 831935133'000;

  Unit MakeUnit(UnitOptions options = {}) {
    options.clock = [this] { return clockMs; };
    Unit unit(std::move(options));
    unit.SetLogSink([this](const std::string& line) { log.push_back(line); });
    return unit;
  }

  // Log lines that contain `part`.
  std::vector<std::string> LogWith(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& line : log)
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }

  std::int64_t clockMs = kStartMs;
  std::vector<std::string> log;
};

}  // namespace zecon::sim::test
