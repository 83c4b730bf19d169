#include "InfoReply.h"

#include <cstdlib>

namespace zecon::sim {

namespace {

// `value` as printf's "%0<width>d" writes it: the sign, then the digits padded
// with zeros to the width. Written by hand, as every "I" builds the reply.
void AppendNumber(std::string& out, int value, std::size_t width = 1) {
  const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char digits[16];
  std::size_t count = 0;
  unsigned rest = magnitude;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) {
    out += '-';
    if (width > 0) --width;
  }
  if (count < width) out.append(width - count, '0');
  while (count > 0) out += digits[--count];
}

}  // namespace

std::string InformationReply(const UnitState& state, const CivilTime& now) {
  static constexpr const char* kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  std::string out;
  out.reserve(160 + state.password.size() + 24 * state.timer.size());
  out += "ZEKU-17\r\n";
  // Years outside four digits cannot be set by the PC; keep the field width anyway.
  out += "DATE ";
  AppendNumber(out, now.year % 10000, 4);
  out += '/';
  AppendNumber(out, now.month, 2);
  out += '/';
  AppendNumber(out, now.day, 2);
  out += ' ';
  out += kWeekdays[Weekday(now)];
  out += ' ';
  AppendNumber(out, now.hour, 2);
  out += ':';
  AppendNumber(out, now.minute, 2);
  out += ':';
  AppendNumber(out, now.second, 2);
  out += "\r\nPASSWORD ";
  out += state.password;
  // The PC takes the second character of the word: the ratio digit.
  out += "\r\nRATIO +";
  AppendNumber(out, state.ratio % 10);
  // The PC takes the second word after "RING".
  out += "\r\nRING TIME ";
  AppendNumber(out, state.answerTime % 100, 2);
  out += "\r\nWAIT 0.";
  AppendNumber(out, state.sendWaitTenths % 10);
  // The PC takes the first four characters of the second word after "ADJUST TIME".
  int tenths = std::abs(state.adjustTenths) % 100;
  out += "\r\nADJUST TIME = ";
  out += state.adjustTenths < 0 ? '-' : '+';
  AppendNumber(out, tenths / 10);
  out += '.';
  AppendNumber(out, tenths % 10);
  out += "SEC\r\nTIMER\r\n";
  for (const TimerEntry& entry : state.timer) out.append(EntryText(entry)).append("\r\n");
  return out;
}

}  // namespace zecon::sim
