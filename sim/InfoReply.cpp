#include "InfoReply.h"

#include <cstdlib>

#include "PutText.h"

namespace zecon::sim {

std::string InformationReply(const UnitState& state, const CivilTime& now) {
  std::string out;
  AppendInformationReply(out, state, now);
  return out;
}

void AppendInformationReply(std::string& out, const UnitState& state, const CivilTime& now) {
  static constexpr std::string_view kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  // Sized for the longest fields first, written in place, then cut to length:
  // the settings' words and eleven numbers of at most eleven characters.
  const std::size_t at = out.size();
  out.resize(at + 256 + state.password.size() + (kEntryTextRoom + 2) * state.timer.size());
  char* to = out.data() + at;
  to = PutText(to, "ZEKU-17\r\n");
  // Years outside four digits cannot be set by the PC; keep the field width anyway.
  to = PutText(to, "DATE ");
  to = PutDecimal(to, now.year % 10000, 4);
  *to++ = '/';
  to = PutDecimal(to, now.month, 2);
  *to++ = '/';
  to = PutDecimal(to, now.day, 2);
  *to++ = ' ';
  to = PutText(to, kWeekdays[Weekday(now)]);
  *to++ = ' ';
  to = PutDecimal(to, now.hour, 2);
  *to++ = ':';
  to = PutDecimal(to, now.minute, 2);
  *to++ = ':';
  to = PutDecimal(to, now.second, 2);
  to = PutText(to, "\r\nPASSWORD ");
  to = PutText(to, state.password);
  // The PC takes the second character of the word: the ratio digit.
  to = PutText(to, "\r\nRATIO +");
  to = PutDecimal(to, state.ratio % 10);
  // The PC takes the second word after "RING".
  to = PutText(to, "\r\nRING TIME ");
  to = PutDecimal(to, state.answerTime % 100, 2);
  to = PutText(to, "\r\nWAIT 0.");
  to = PutDecimal(to, state.sendWaitTenths % 10);
  // The PC takes the first four characters of the second word after "ADJUST TIME".
  // In long long: the magnitude of the least int is no int.
  const int tenths = static_cast<int>(std::llabs(static_cast<long long>(state.adjustTenths)) % 100);
  to = PutText(to, "\r\nADJUST TIME = ");
  *to++ = state.adjustTenths < 0 ? '-' : '+';
  to = PutDecimal(to, tenths / 10);
  *to++ = '.';
  to = PutDecimal(to, tenths % 10);
  to = PutText(to, "SEC\r\nTIMER\r\n");
  for (const TimerEntry& entry : state.timer) {
    to = PutEntryText(to, entry);
    *to++ = '\r';
    *to++ = '\n';
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace zecon::sim
