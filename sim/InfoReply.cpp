// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoReply.h"

#include <cstdio>
#include <cstdlib>

namespace zecon::sim {

std::string InformationReply(const UnitState& state, const CivilTime& now) {
  static constexpr const char* kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  // The settings' words and numbers, and 17 characters and a line end an entry.
  std::string out;
  out.reserve(160 + state.password.size() + 24 * state.timer.size());
  // Years outside four digits cannot be set by the PC; keep the field width anyway.
  char date[64];
  std::snprintf(date, sizeof date, "ZEKU-17\r\nDATE %04d/%02d/%02d %s %02d:%02d:%02d\r\n",
                now.year % 10000, now.month, now.day, kWeekdays[Weekday(now)], now.hour, now.minute,
                now.second);
  out += date;
  out += "PASSWORD " + state.password + "\r\n";
  // The PC takes the second character of the word (the ratio digit), the
  // second word after "RING", and the first four characters of the second
  // word after "ADJUST TIME". The magnitude in long long: that of the least
  // int is no int.
  const int tenths = static_cast<int>(std::llabs(static_cast<long long>(state.adjustTenths)) % 100);
  char settings[96];
  std::snprintf(settings, sizeof settings,
                "RATIO +%d\r\nRING TIME %02d\r\nWAIT 0.%d\r\nADJUST TIME = %c%d.%dSEC\r\nTIMER\r\n",
                state.ratio % 10, state.answerTime % 100, state.sendWaitTenths % 10,
                state.adjustTenths < 0 ? '-' : '+', tenths / 10, tenths % 10);
  out += settings;
  for (const TimerEntry& entry : state.timer) out += EntryText(entry) + "\r\n";
  return out;
}

}  // namespace zecon::sim
