// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostClock.h"

#include <ctime>

namespace zecon::sim {

std::int64_t HostLocalMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // `tm_gmtoff` is the offset from UTC at this moment, daylight saving included, so the result
  // jumps when that changes.
  return (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace zecon::sim
