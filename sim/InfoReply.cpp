#include "InfoReply.h"

#include <cstdio>
#include <cstdlib>

namespace zecon::sim {

std::string InformationReply(const UnitState& state, const CivilTime& now) {
  static constexpr const char* kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  char line[96];
  std::string out = "ZEKU-17\r\n";
  // Years outside four digits cannot be set by the PC; keep the field width anyway.
  std::snprintf(line, sizeof line, "DATE %04d/%02d/%02d %s %02d:%02d:%02d\r\n", now.year % 10000,
                now.month, now.day, kWeekdays[Weekday(now)], now.hour, now.minute, now.second);
  out += line;
  out += "PASSWORD " + state.password + "\r\n";
  // The PC takes the second character of the word: the ratio digit.
  std::snprintf(line, sizeof line, "RATIO +%d\r\n", state.ratio % 10);
  out += line;
  // The PC takes the second word after "RING".
  std::snprintf(line, sizeof line, "RING TIME %02d\r\n", state.answerTime % 100);
  out += line;
  std::snprintf(line, sizeof line, "WAIT 0.%d\r\n", state.sendWaitTenths % 10);
  out += line;
  // The PC takes the first four characters of the second word after "ADJUST TIME".
  int tenths = std::abs(state.adjustTenths) % 100;
  std::snprintf(line, sizeof line, "ADJUST TIME = %c%d.%dSEC\r\n",
                state.adjustTenths < 0 ? '-' : '+', tenths / 10, tenths % 10);
  out += line;
  out += "TIMER\r\n";
  for (const TimerEntry& entry : state.timer) out += EntryText(entry) + "\r\n";
  return out;
}

}  // namespace zecon::sim
