// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/Errors.h"

#include <climits>
#include <cstring>

#include "core/text/Cp932.h"

namespace zecon {

// Words the two kinds of failure and parses integers strictly. StrToInt passes the whole text to
// ThrowNotAnInteger at the first thing it rejects. For file failures, InOutWords and Why call each
// other down the chain of causes, and the EInOutError constructor converts the result for the
// window.
void ThrowNotAnInteger(const std::string& text) {
  // The text stays as it was given (CP932), only the words around it converted.
  static const std::string pattern = Sjis(kNotAnIntegerText);
  std::string window = pattern;
  window.replace(window.find("{}"), 2, text);
  throw EConvertError(window, text);
}

namespace {

std::string Why(const TInOutParts& parts, const TSayText& say) {
  // A Cause hides this level's own Error and Reason, even when it yields no more than its file
  // name.
  if (parts.Cause) {
    const TInOutParts& cause = *parts.Cause;
    if (!cause.What.empty()) return InOutWords(cause, say);
    const std::string why = Why(cause, say);
    return why.empty() ? cause.File : cause.File + ": " + why;
  }
  if (parts.Error != 0) return std::strerror(parts.Error);
  if (!parts.Reason.empty()) return say(parts.Reason, {parts.ReasonArg});
  return {};
}

}  // namespace

TInOutParts InOutParts(std::string what, std::string file, int error) {
  TInOutParts parts;
  parts.What = std::move(what);
  parts.File = std::move(file);
  parts.Error = error;
  return parts;
}

std::string InOutWords(const TInOutParts& parts, const TSayText& say) {
  const std::string why = Why(parts, say);
  return say(parts.What, {parts.WhatArg}) + parts.Detail + " (" + parts.File + (why.empty() ? "" : ": " + why) + ")";
}

// The base class is initialised before parts_, so the words are made before parts is moved from.
EInOutError::EInOutError(TInOutParts parts)
    : std::runtime_error(Cp932(TMessage::InOutErrorPrefix) + Sjis(InOutWords(parts, SayJapanese))),
      parts_(std::make_shared<const TInOutParts>(std::move(parts))) {}

int StrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before the "$": "-$10" gives -16, while "$-10" is rejected.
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
    // Checked at each digit so that value cannot overflow however long the text is. One past
    // INT_MAX passes here because "-2147483648" needs it; without the minus, the range check below
    // rejects it.
    if (value > static_cast<long long>(INT_MAX) + 1) ThrowNotAnInteger(text);
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) ThrowNotAnInteger(text);
  return static_cast<int>(value);
}

}  // namespace zecon
