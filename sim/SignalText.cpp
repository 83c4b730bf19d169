// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalText.h"

namespace zecon::sim {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// What is wrong with a text, found without building the words, which only a
// refusal needs.
struct Fault {
  enum Kind { None, Empty, NotHex, CutShort, ZeroValue, NoValues } kind = None;
  std::size_t at = 0;  // NotHex: the character's index; ZeroValue: the value's
};

Fault FindFault(std::string_view text) {
  if (text.empty()) return {Fault::Empty};
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (!IsHexDigit(text[i])) return {Fault::NotHex, i};
  }
  // Two-digit values, "FE" and a four-digit value, up to the end mark "FF".
  // A value is 0 only when all its digits are "0".
  std::size_t values = 0;
  for (std::size_t i = 0; i < size; ++values) {
    if (i + 1 == size) return {Fault::CutShort};
    const char first = text[i];
    const char second = text[i + 1];
    if (first == 'F' && second == 'F') break;
    if (first == 'F' && second == 'E') {
      if (i + 6 > size) return {Fault::CutShort};
      if (text.substr(i + 2, 4) == "0000") return {Fault::ZeroValue, values};
      i += 6;
    } else {
      if (first == '0' && second == '0') return {Fault::ZeroValue, values};
      i += 2;
    }
  }
  if (values == 0) return {Fault::NoValues};
  return {};
}

void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string SignalTextProblem(std::string_view text) {
  const Fault fault = FindFault(text);
  switch (fault.kind) {
    case Fault::None: return {};
    case Fault::Empty: return "empty signal text";
    case Fault::NotHex:
      return "character " + std::to_string(fault.at + 1) + " is not an upper-case hexadecimal digit";
    case Fault::CutShort: return "the last value is cut short";
    case Fault::ZeroValue: return "value " + std::to_string(fault.at + 1) + " is 0";
    case Fault::NoValues: return "no values before the end mark";
  }
  return {};
}

bool IsSignalText(std::string_view text) { return FindFault(text).kind == Fault::None; }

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

std::string LearnFileSignal(std::string_view content) {
  std::string text;
  for (char c : content)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
  return text;
}

}  // namespace zecon::sim
