#include "TimerText.h"

#include <cstdio>

namespace zecon::sim {
namespace {

constexpr const char* kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int Number(std::string_view twoDigits) { return (twoDigits[0] - '0') * 10 + (twoDigits[1] - '0'); }

}  // namespace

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
    std::size_t close = items.find_first_of("*#", i + 1);
    if (close == std::string_view::npos) {
      ++result.ignored;
      break;
    }
    std::string_view digits = items.substr(i + 1, close - i - 1);
    bool ram = items[close] == '#';
    i = close + 1;

    if (AllDigits(digits) && digits.size() == 2) {
      if (!haveHeader || result.entries.size() >= maxEntries) {
        ++result.ignored;
        continue;
      }
      TimerEntry entry = header;
      entry.code = Number(digits);
      entry.rom = !ram;
      result.entries.push_back(entry);
    } else if (AllDigits(digits) && (digits.size() == 4 || digits.size() == 6) && !ram) {
      TimerEntry next;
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

std::string DayField(int dayCode) {
  if (dayCode >= 0 && dayCode <= 6) return std::string("  ") + kDays[dayCode];
  if (dayCode >= 10 && dayCode <= 16) return std::string("R ") + kDays[dayCode - 10];
  switch (dayCode) {
    case 20: return "ToTHU";
    case 21: return "ToFRI";
    case 22: return "ToSAT";
    default: return "DAILY";
  }
}

std::string EntryText(const TimerEntry& entry) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d:%02d %02d%s", DayField(entry.dayCode).c_str(),
                entry.hour % 100, entry.minute % 100, entry.code % 100, entry.rom ? "ROM" : "RAM");
  return text;
}

}  // namespace zecon::sim
