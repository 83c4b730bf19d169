// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's clock in the forms the date and time setters take: what the menu
// command "PCの時刻を読込" puts in the device page and what the command line's
// "clock --from-pc" sends.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace zecon {

struct TClockFields {
  std::string Date;  // "YYYY/MM/DD"
  std::string Time;  // "HH:MM:SS"
};

// The fields of a broken-down local time.
TClockFields ClockFields(const std::tm& local);

// The fields of a moment in the PC's local time zone.
TClockFields PcClockFields(std::chrono::system_clock::time_point moment);

}  // namespace zecon
