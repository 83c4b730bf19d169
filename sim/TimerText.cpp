// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerText.h"

#include <algorithm>
#include <cstdio>

namespace zecon::sim {
namespace {

// Reads the timer text that follows the clear mark into entries, and writes an entry back as its
// fixed-width listing line. ParseTimerItems walks the pieces from left to right, remembering the
// last good time header and stamping it on each code item after it. Pieces it cannot use are
// counted, not reported as errors. EntryText goes the other way, taking the day word from DayWord.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Checks nothing: callers pass two characters already tested by AllDigits.
int Number(std::string_view twoDigits) { return (twoDigits[0] - '0') * 10 + (twoDigits[1] - '0'); }

std::string_view DayWord(int dayCode) {
  static constexpr std::string_view kOneDay[] = {"  SUN", "  MON", "  TUE", "  WED",
                                                 "  THU", "  FRI", "  SAT"};
  static constexpr std::string_view kWeekly[] = {"R SUN", "R MON", "R TUE", "R WED",
                                                 "R THU", "R FRI", "R SAT"};
  if (dayCode >= 0 && dayCode <= 6) return kOneDay[dayCode];
  if (dayCode >= 10 && dayCode <= 16) return kWeekly[dayCode - 10];
  switch (dayCode) {
    case 20: return "ToTHU";
    case 21: return "ToFRI";
    case 22: return "ToSAT";
    // Takes kNoDayCode, and any other code without a word of its own.
    default: return "DAILY";
  }
}

}  // namespace

// kNoDayCode is not accepted here, so the parser tests for it separately.
bool IsDayCode(int code) {
  return (code >= 0 && code <= 6) || (code >= 10 && code <= 16) || (code >= 20 && code <= 22);
}

TimerItems ParseTimerItems(std::string_view items, std::size_t maxEntries) {
  TimerItems result;
  bool haveHeader = false;
  TimerEntry header;
  std::size_t i = 0;
  while (i < items.size()) {
    if (items[i] != '*') {
      // Not the start of a piece: skip to the next one.
      ++result.ignored;
      std::size_t next = items.find('*', i);
      i = next == std::string_view::npos ? items.size() : next;
      continue;
    }
    // The piece ends at the next "*" or "#".
    const std::size_t close = std::min(items.find_first_of("*#", i + 1), items.size());
    // Each piece needs its own closing mark. In "*0730*10*" the header uses up the second "*",
    // "10" is skipped as stray, and the last "*" opens a piece that never closes: two ignored.
    if (close == items.size()) {
      ++result.ignored;
      break;
    }
    std::string_view digits = items.substr(i + 1, close - i - 1);
    bool ram = items[close] == '#';
    i = close + 1;

    if (digits.size() == 2 && AllDigits(digits)) {
      if (!haveHeader || result.entries.size() >= maxEntries) {
        ++result.ignored;
        continue;
      }
      // Copied, so one header serves several items: "*0730**10**05#" gives ROM code 10 and RAM
      // memory 5, both at 07:30.
      TimerEntry entry = header;
      entry.code = Number(digits);
      entry.rom = !ram;
      result.entries.push_back(entry);
    } else if ((digits.size() == 4 || digits.size() == 6) && !ram && AllDigits(digits)) {
      TimerEntry next;
      // "100730" splits into day code 10 and 07:30; four digits leave kNoDayCode in place.
      if (digits.size() == 6) {
        next.dayCode = Number(digits.substr(0, 2));
        digits.remove_prefix(2);
      }
      next.hour = Number(digits.substr(0, 2));
      next.minute = Number(digits.substr(2, 2));
      if ((next.dayCode != kNoDayCode && !IsDayCode(next.dayCode)) || next.hour > 23 ||
          next.minute > 59) {
        // Items after a bad header must not land under the previous one.
        haveHeader = false;
        ++result.ignored;
        continue;
      }
      header = next;
      haveHeader = true;
    } else {
      ++result.ignored;
    }
  }
  return result;
}

std::string DayField(int dayCode) { return std::string(DayWord(dayCode)); }

std::string EntryText(const TimerEntry& entry) {
  // The remainders hold each number to two digits, giving 5+1+5+1+2+3 = 17 characters, as in
  // "ToFRI 07:05 03RAM".
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d:%02d %02d%s", DayField(entry.dayCode).c_str(),
                entry.hour % 100, entry.minute % 100, entry.code % 100, entry.rom ? "ROM" : "RAM");
  return text;
}

}  // namespace zecon::sim
