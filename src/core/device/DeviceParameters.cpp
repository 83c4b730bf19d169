// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/device/DeviceParameters.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "core/text/NumFilter.h"
#include "core/files/Errors.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const std::string& s, std::size_t count) {
  if (s.size() != count) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// What each field with a fallback refuses a wrong number with.
constexpr const char* kAdjustRange = "-9.9～+9.9の範囲で入力して下さい";
constexpr const char* kFourDigits = "4桁で入力して下さい";
constexpr const char* kAnswerRange = "01～19で入力して下さい";
constexpr const char* kWaitRange = "0.1～0.9で入力して下さい";
constexpr const char* kRatioDigit = "0～9で入力して下さい";

TSetterResult Send(std::string command, std::optional<std::string> editText = std::nullopt) {
  return {std::move(command), {}, std::move(editText), std::nullopt, {}};
}

TSetterResult Refuse(const char* utf8, std::optional<std::string> editText = std::nullopt) {
  return {std::nullopt, Sjis(utf8), std::move(editText), std::nullopt, {}};
}

// The filtered text; `replaced` is set to the fallback when it took the text's place.
std::string Filtered(int integerOnly, const std::string& text, const std::string& fallback,
                     std::optional<std::string>& replaced) {
  std::string t = NumFilter(integerOnly, text, fallback);
  if (t != text) replaced = fallback;
  return t;
}

TSetterResult WithFallback(TSetterResult result, const std::optional<std::string>& fallback, const char* refusal) {
  if (result.Command && fallback) {
    result.Fallback = fallback;
    result.FallbackRefusal = Sjis(refusal);
  }
  return result;
}

// "**", the digits of the text without its two separators, "*". Only digits
// may stand between the separators: any other byte would reach the unit as
// part of another command ("*" ends this one, "Q" is the handshake).
std::optional<std::string> ClockCommand(const std::string& text, std::size_t first, std::size_t second,
                                        char separator, std::size_t digits) {
  if (text.size() <= second || text[first] != separator || text[second] != separator) return std::nullopt;
  std::string value = text.substr(0, first) + text.substr(first + 1, second - first - 1) +
                      text.substr(second + 1);
  if (!AllDigits(value, digits)) return std::nullopt;
  return std::string(command::kClockPrefix) + value + std::string(command::kClockSuffix);
}

int Number(const std::string& text, std::size_t at, std::size_t digits) {
  return std::stoi(text.substr(at, digits));
}

// The unit takes a date or a time that does not exist without a word and
// keeps whatever it makes of it: only a real one is sent.
bool IsRealDate(const std::string& text) {
  const std::chrono::year_month_day date{std::chrono::year(Number(text, 0, 4)),
                                         std::chrono::month(static_cast<unsigned>(Number(text, 5, 2))),
                                         std::chrono::day(static_cast<unsigned>(Number(text, 8, 2)))};
  return date.ok();
}

bool IsRealTime(const std::string& text) {
  return Number(text, 0, 2) < 24 && Number(text, 3, 2) < 60 && Number(text, 6, 2) < 60;
}

}  // namespace

TSetterResult DateCommand(const std::string& text) {
  if (auto command = ClockCommand(text, 4, 7, '/', 8); command && IsRealDate(text)) return Send(*command);
  return Refuse("日付指定に誤りがあります");
}

TSetterResult TimeCommand(const std::string& text) {
  if (auto command = ClockCommand(text, 2, 5, ':', 6); command && IsRealTime(text)) return Send(*command);
  return Refuse("時刻指定に誤りがあります");
}

TSetterResult ClockAdjustCommand(const std::string& text) {
  std::optional<std::string> fallback;
  std::string t = Filtered(0, text, "0.0", fallback);
  std::string command(command::kAdjustPlus);
  if (!t.empty() && t[0] == '-') {
    command = command::kAdjustMinus;
    t.erase(0, 1);
  } else if (!t.empty() && t[0] == '+') {
    t.erase(0, 1);
  }
  // Units digit, point, tenths digit. "5." has no tenths digit and "5.-" a
  // sign in its place: both would reach the unit as a command it cannot take.
  if (t.size() < 3 || !IsDigit(t[0]) || t[1] != '.' || !IsDigit(t[2]))
    return Refuse(kAdjustRange);
  return WithFallback(Send(command + t[0] + t[2]), fallback, kAdjustRange);
}

TSetterResult PasswordCommand(const std::string& text, const std::string& fallbackPassword) {
  std::optional<std::string> fallback;
  std::string t = Filtered(1, text, fallbackPassword, fallback);
  if (!AllDigits(t, 4)) return Refuse(kFourDigits, t);
  return WithFallback(Send(std::string(command::kPassword) + t, t), fallback, kFourDigits);
}

TSetterResult AnswerTimeCommand(const std::string& text) {
  std::optional<std::string> fallback;
  std::string s = Filtered(1, text, "08", fallback);
  if (s.size() == 1) s = "0" + s;
  int n = StrToInt(s);  // the empty text abandons the handler here
  if (n < 1 || n > 19) return Refuse(kAnswerRange, std::string("08"));
  // Two digits, also for a text with a sign ("+8"), which the unit would not take.
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", n);
  return WithFallback(Send(std::string(command::kAnswerTime) + digits, std::string(digits)), fallback, kAnswerRange);
}

TSetterResult SendWaitCommand(const std::string& text) {
  std::optional<std::string> fallback;
  std::string t = Filtered(0, text, "0.5", fallback);
  if (t.size() == 3 && t[0] == '0' && t[1] == '.' && t[2] >= '1' && t[2] <= '9')
    return WithFallback(Send(std::string(command::kSendWait) + t[2]), fallback, kWaitRange);
  return Refuse(kWaitRange, std::string("0.5"));
}

TSetterResult RatioCommand(const std::string& text) {
  std::optional<std::string> fallback;
  std::string t = Filtered(1, text, "2", fallback);
  // An empty text or a lone sign would send "E3" without its digit.
  if (!AllDigits(t, 1)) return Refuse(kRatioDigit, t);
  return WithFallback(Send(std::string(command::kRatio) + t, t), fallback, kRatioDigit);
}

}  // namespace zecon
