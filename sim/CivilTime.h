// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar arithmetic for the unit's clock: a date and time of day counted as
// seconds from 1970-01-01 00:00:00 of the unit's own (zone-less) calendar.
#pragma once

#include <cstdint>

namespace zecon::sim {

struct CivilTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTimeOfDay(int hour, int minute, int second);

// Both directions work for any date of the proleptic Gregorian calendar.
std::int64_t ToSeconds(const CivilTime& t);
CivilTime FromSeconds(std::int64_t seconds);

// 0 for Sunday .. 6 for Saturday.
int Weekday(const CivilTime& t);

// Division that rounds towards minus infinity, so times before 1970 work too.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace zecon::sim
