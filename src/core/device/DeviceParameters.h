// SPDX-License-Identifier: GPL-3.0-or-later
// The seven setters of the device page as plain functions: each checks and
// normalises the text of its edit and builds the command for the unit, or
// refuses with the message the user sees. No form and no line are needed, so
// a command-line front end calls the same functions.
#pragma once

#include <optional>
#include <string>

namespace zecon {

// What a setter decided. Texts are CP932.
struct TSetterResult {
  std::optional<std::string> Command;   // the command text to send; nullopt: refused
  std::string Refusal;                  // the status-line message when refused
  std::optional<std::string> EditText;  // what the edit shows afterwards, when the setter rewrites it
  // The fallback that was used in place of a text that is no number (the
  // window sends it without a word; the command line refuses it).
  std::optional<std::string> Fallback;
  // With a fallback: the message the field refuses a wrong number with, for
  // a front end that sends no stand-in for what the user typed.
  std::string FallbackRefusal;
};

// "YYYY/MM/DD" -> "**YYYYMMDD*".
TSetterResult DateCommand(const std::string& text);
// "HH:MM:SS" -> "**HHMMSS*".
TSetterResult TimeCommand(const std::string& text);
// "-9.9".."+9.9" -> "E4" (plus) or "E5" (minus), units digit, tenths digit.
TSetterResult ClockAdjustCommand(const std::string& text);
// Four digits -> "P" and the digits; a text that is not a number becomes the
// fallback password.
TSetterResult PasswordCommand(const std::string& text, const std::string& fallbackPassword);
// 1..19 -> "E0" and two digits. Throws EConvertError for an empty text.
TSetterResult AnswerTimeCommand(const std::string& text);
// "0.1".."0.9" -> "E2" and the tenths digit.
TSetterResult SendWaitCommand(const std::string& text);
// One digit -> "E3" and the digit.
TSetterResult RatioCommand(const std::string& text);

}  // namespace zecon
