// SPDX-License-Identifier: GPL-3.0-or-later
// The two exceptions that abandon a handler: a text that is not an integer and
// a file input/output failure. The form's event dispatch catches them once and
// shows them through the platform's error box; no handler catches them itself.
#pragma once

#include <stdexcept>
#include <string>

namespace zecon {

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// EConvertError for a text that is not an integer ("'%s' は整数ではありません").
[[noreturn]] void ThrowNotAnInteger(const std::string& text);

// Text-to-integer conversion as the old run-time library did it: optional
// leading spaces, optional sign, decimal digits (or $hex), nothing after, fits in
// 32 bits. Anything else throws EConvertError.
int StrToInt(const std::string& text);

}  // namespace zecon
