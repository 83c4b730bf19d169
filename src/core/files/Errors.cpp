// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/Errors.h"

#include <climits>

#include "core/text/Cp932.h"

namespace zecon {

void ThrowNotAnInteger(const std::string& text) {
  static const std::string prefix = "'";
  static const std::string suffix = Sjis("' は整数ではありません");
  throw EConvertError(prefix + text + suffix);
}

int StrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) ThrowNotAnInteger(text);
  long long value = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else ThrowNotAnInteger(text);
    value = value * base + digit;
    if (value > static_cast<long long>(INT_MAX) + 1) ThrowNotAnInteger(text);
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) ThrowNotAnInteger(text);
  return static_cast<int>(value);
}

}  // namespace zecon
