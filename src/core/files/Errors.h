// SPDX-License-Identifier: GPL-3.0-or-later
// The two exceptions that abandon a handler: a text that is not an integer and
// a file input/output failure. The form's event dispatch catches them once and
// shows them through the platform's error box; no handler catches them itself.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "core/texts/Messages.h"

namespace zecon {

// A text that is not an integer: what() is the window's text (CP932),
// kNotAnIntegerText with the text in it; Text the text itself (CP932), for a
// front end that says it in a language of its own.
class EConvertError : public std::runtime_error {
 public:
  EConvertError(const std::string& windowText, std::string text)
      : std::runtime_error(windowText), Text(std::move(text)) {}
  std::string Text;
};
inline constexpr char kNotAnIntegerText[] = "'{}' は整数ではありません";

// The parts of a file input/output failure, "<What><Detail> (<File>[: why])",
// so that a front end says it in its own language: why is the failure on
// another file or folder that caused it (Cause), else the system's error
// (Error), else a reason of the program's (Reason, its "{}" filled by
// ReasonArg), else nothing.
struct TInOutParts {
  std::string What;       // a Japanese text of the program's (UTF-8): "ファイルに書き込めません"
  std::string WhatArg;    // fills the "{}" of What (a limit)
  std::string Detail;     // words after it that no language changes (" [Com] Port"), or ""
  std::string File;       // the file or folder, as named
  int Error = 0;          // errno, or 0
  std::string Reason;     // a Japanese text of the program's (UTF-8), or ""
  std::string ReasonArg;  // fills the "{}" of Reason
  // Said as the reason: "<File>: <why>" of a Cause without What, else its
  // whole text.
  std::shared_ptr<const TInOutParts> Cause;
};

// The parts of the plainest failure: what failed on which file, and the
// system's error (0 for none).
TInOutParts InOutParts(std::string what, std::string file, int error = 0);

// "<What><Detail> (<File>[: why])", each text of the program's said by `say`
// (the system's error in the locale's language), without the "ファイル入出力エラー: "
// that the window's text opens with.
std::string InOutWords(const TInOutParts& parts, const TSayText& say);

// A file input/output failure. what() is the window's text (CP932),
// "ファイル入出力エラー: " and the words of the parts in Japanese.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(TInOutParts parts);
  // A failure of the window's alone, said in its text (CP932) without parts.
  explicit EInOutError(const std::string& windowText) : std::runtime_error(windowText) {}
  // The parts, or nullptr for a failure of the window's alone.
  const TInOutParts* Parts() const { return parts_.get(); }

 private:
  std::shared_ptr<const TInOutParts> parts_;
};

// EConvertError for a text that is not an integer ("'%s' は整数ではありません").
[[noreturn]] void ThrowNotAnInteger(const std::string& text);

// Text-to-integer conversion as the old run-time library did it: optional
// leading spaces, optional sign, decimal digits (or $hex), nothing after, fits in
// 32 bits. Anything else throws EConvertError.
int StrToInt(const std::string& text);

}  // namespace zecon
