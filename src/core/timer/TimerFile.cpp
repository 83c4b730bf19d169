// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/timer/TimerFile.h"

#include <utility>

#include "core/text/Cp932.h"
#include "core/timer/TimerLine.h"

namespace zecon {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// Converted once: a file may be refused line after line.
const std::string& NotUtf8() {
  static const std::string text = Sjis("UTF-8 のテキストではありません");
  return text;
}
const std::string& Utf16() {
  static const std::string text = Sjis("UTF-16 のテキストです。UTF-8 で保存して下さい");
  return text;
}
const std::string& TooMany() {
  static const std::string text = Sjis("登録できるのは６０個迄です");
  return text;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

TTimerFile ReadTimerFile(std::string_view bytes) {
  TTimerFile file;
  // An editor's mark, not part of the first line.
  if (StartsWith(bytes, kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  if (StartsWith(bytes, kUtf16LittleMark) || StartsWith(bytes, kUtf16BigMark)) {
    file.Refusal = TTimerFileRefusal{0, Utf16()};
    return file;
  }

  const std::string_view whole = bytes;
  std::vector<std::pair<int, std::string_view>> numbered;  // line number, UTF-8 text
  int number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) numbered.emplace_back(number, line);
  }
  if (numbered.size() > static_cast<std::size_t>(kTimerLineLimit)) {
    file.Refusal = TTimerFileRefusal{0, TooMany()};
    return file;
  }

  // A file written on Windows may be CP932, the unit's own bytes: taken as
  // they stand. A file that reads as both (ASCII) is UTF-8; one that is
  // neither is refused at its first line that is no UTF-8.
  const bool cp932File = !IsUtf8(whole) && IsCp932(whole);
  for (const auto& [at, text] : numbered) {
    // Text that is no UTF-8 (or has a character CP932 lacks) comes back changed.
    std::string cp932 = cp932File ? std::string(text) : Sjis(text);
    if (!cp932File && SjisToUtf8(cp932) != text) {
      file.Refusal = TTimerFileRefusal{at, NotUtf8()};
      break;
    }
    if (std::optional<std::string_view> refusal = TimerLineRefusal(cp932)) {
      file.Refusal = TTimerFileRefusal{at, *refusal};
      break;
    }
    file.Lines.push_back(std::move(cp932));
  }
  if (file.Refusal) file.Lines.clear();
  return file;
}

std::string TimerFileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += SjisToUtf8(line) + "\n";
  return text;
}

std::string TimerFileRefusalText(const TTimerFileRefusal& refusal) {
  const std::string message(refusal.Message);
  if (refusal.Line == 0) return message;
  // The command line's wording of the same refusal, with its two places filled.
  std::string text = Sjis("{}行目: {}");
  text.replace(text.find("{}"), 2, std::to_string(refusal.Line));
  text.replace(text.find("{}"), 2, message);
  return text;
}

}  // namespace zecon
