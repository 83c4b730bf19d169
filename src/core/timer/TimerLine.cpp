// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/timer/TimerLine.h"

#include <array>

#include "core/device/CodeComment.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/DayWords.h"

namespace zecon {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The refusals, converted once: a timer file may refuse line after line.
enum Refusal { kNoStartTime, kTimeFormat, kNotNumber, kBadTime, kBadCodeKey, kBadDayWord };

const std::string& RefusalText(Refusal refusal) {
  static const std::array<std::string, 6> texts = {
      Sjis("タイマーの開始時間を入力して下さい"), Sjis("時間の入力に誤りがあります(xx:xx)"),
      Sjis("数値以外が入力されています"),         Sjis("時間の入力に誤りがあります"),
      Sjis("コードの指定に誤りがあります(00ROM/00RAM)"), Sjis("曜日の指定に誤りがあります")};
  return texts[refusal];
}

}  // namespace

std::optional<std::string_view> StartTimeRefusal(std::string_view text) {
  if (text.empty()) return RefusalText(kNoStartTime);
  if (text.size() != 5 || text[2] != ':') return RefusalText(kTimeFormat);
  // The four digits as the number filter takes them (a sign may lead, the
  // rest are digits), checked byte by byte: a timer file checks every line.
  const char first = text[0];
  const bool sign = first == '+' || first == '-';
  if (!(sign || IsDigit(first)) || !IsDigit(text[1]) || !IsDigit(text[3]) || !IsDigit(text[4]))
    return RefusalText(kNotNumber);
  // A sign passes the filter, but "+1:30" or "-0:00" would reach the unit as
  // a header it cannot read.
  if (sign) return RefusalText(kBadTime);
  const int hours = (first - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  if (hours > 23 || minutes > 59) return RefusalText(kBadTime);
  return std::nullopt;
}

std::optional<std::string_view> TimerLineRefusal(std::string_view line) {
  if (auto refusal = StartTimeRefusal(line.substr(0, 5))) return refusal;
  const std::string_view rest = line.substr(5);
  const bool codeKey = rest.size() >= 7 && rest[0] == ' ' && IsDigit(rest[1]) && IsDigit(rest[2]) &&
                       (rest.substr(3, 3) == "ROM" || rest.substr(3, 3) == "RAM") && rest[6] == ' ';
  if (!codeKey) return RefusalText(kBadCodeKey);
  // Converted once: a timer file checks every one of its lines against them.
  static const std::array<std::string, kDayWords.size()> dayWords = [] {
    std::array<std::string, kDayWords.size()> converted;
    for (std::size_t i = 0; i < kDayWords.size(); ++i) converted[i] = Sjis(kDayWords[i]);
    return converted;
  }();
  const std::string_view day = rest.substr(7);
  for (const std::string& word : dayWords)
    if (day == word) return std::nullopt;
  return RefusalText(kBadDayWord);
}

std::optional<std::string> CodeKeyOfCode(std::string_view code) {
  if (code.size() != 3 || !IsDigit(code[0]) || !IsDigit(code[1])) return std::nullopt;
  return CodeKeyOf(code);
}

std::string CodeKeyOfLine(std::string_view line) {
  return line.size() > 6 ? std::string(line.substr(6, 5)) : std::string();
}

std::string TimerLine(std::string_view startTime, std::string_view codeKey, std::string_view dayWord) {
  std::string line(startTime);
  line.append(" ").append(codeKey).append(" ").append(dayWord);
  return Cut(line);
}

}  // namespace zecon
