// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's timer schedule: the timer text the PC writes (clear mark, then
// time headers "*[dd]HHMM*" each followed by code items "*NN*" or "*NN#") and
// the 17-character entries the unit lists in its information reply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zecon::sim {

inline constexpr std::string_view kTimerClear = "##999999#";

// The PC writes no day code for both "the same day" and "every day", so the
// unit cannot tell them apart; it treats both as every day.
inline constexpr int kNoDayCode = -1;

struct TimerEntry {
  int dayCode = kNoDayCode;  // 0-6 one day, 10-16 every week, 20-22 Mon-Thu/Fri/Sat
  int hour = 0;
  int minute = 0;
  int code = 0;              // 00..99
  bool rom = true;           // ROM code (NN*) or RAM memory (NN#)

  bool operator==(const TimerEntry&) const = default;
};

struct TimerItems {
  std::vector<TimerEntry> entries;  // in the order written
  std::size_t ignored = 0;          // malformed pieces, items without header, entries past the limit
};

bool IsDayCode(int code);

// Reads the headers and items that follow the clear mark. Malformed pieces are
// skipped up to the next "*"; at most `maxEntries` entries are taken.
TimerItems ParseTimerItems(std::string_view items, std::size_t maxEntries);

// The five-character day field of an entry, which the PC reads back into the
// day word it sent: "  SUN".."  SAT", "R SUN".."R SAT", "ToTHU", "ToFRI",
// "ToSAT", or "DAILY" without day code.
std::string DayField(int dayCode);

// "R SUN 07:30 10ROM": day field, time, code key; 17 characters, one colon.
std::string EntryText(const TimerEntry& entry);

}  // namespace zecon::sim
