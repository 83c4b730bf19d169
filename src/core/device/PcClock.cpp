// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/device/PcClock.h"

#include <cstdio>

namespace zecon {

TClockFields ClockFields(const std::tm& local) {
  // Sized for any int fields, so that no value can write past the buffer.
  char date[48], time[48];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return {date, time};
}

TClockFields PcClockFields(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  return ClockFields(local);
}

}  // namespace zecon
