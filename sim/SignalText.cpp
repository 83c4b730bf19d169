#include "SignalText.h"

namespace zecon::sim {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string SignalTextProblem(std::string_view text) {
  if (text.empty()) return "empty signal text";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (HexDigit(text[i]) < 0)
      return "character " + std::to_string(i + 1) + " is not an upper-case hexadecimal digit";
  }
  std::size_t i = 0;
  std::size_t values = 0;
  while (i < text.size() && text.substr(i, 2) != "FF") {
    std::size_t digits = text.substr(i, 2) == "FE" ? 4 : 2;
    std::size_t start = text.substr(i, 2) == "FE" ? i + 2 : i;
    if (start + digits > text.size()) return "the last value is cut short";
    unsigned value = 0;
    for (std::size_t k = start; k < start + digits; ++k) value = value * 16 + HexDigit(text[k]);
    if (value == 0) return "value " + std::to_string(values + 1) + " is 0";
    ++values;
    i = start + digits;
  }
  if (values == 0) return "no values before the end mark";
  return {};
}

std::string EncodeSignal(const std::vector<std::uint16_t>& values) {
  std::string out;
  for (std::uint16_t v : values) {
    if (v >= 254) {
      out += "FE";
      AppendHex(out, v, 4);
    } else {
      AppendHex(out, v, 2);
    }
  }
  out += "FF";
  return out;
}

}  // namespace zecon::sim
