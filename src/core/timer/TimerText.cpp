// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/timer/TimerText.h"

#include <array>
#include <utility>

#include "core/link/Commands.h"
#include "core/text/Cp932.h"
#include "core/texts/DayWords.h"

namespace zecon {
namespace {

struct DayCode {
  std::string word;  // a space and the day word, CP932
  std::string_view code;
};

// The first match wins: a space must precede the word, so " 日曜" does not
// match a line that ends in "毎週日曜".
const std::vector<DayCode>& DayCodes() {
  static const std::vector<DayCode> codes = [] {
    // The words with a code, in the table's order: the days, the ranges, the weekly days.
    std::vector<DayCode> out;
    for (const TDayWord& day : kDayTable)
      if (!day.Code.empty()) out.push_back({" " + Sjis(day.Word), day.Code});
    return out;
  }();
  return codes;
}

std::string_view Looked(std::string_view line) { return line.substr(0, kTimerLineLook); }

// Characters `from` (from 1) to `from + 1` of the line, or what of them it has.
std::string_view Chars(std::string_view line, std::size_t from) {
  return from - 1 < line.size() ? line.substr(from - 1, 2) : std::string_view();
}

// The day code of a line already cut to what is looked at. Every day word
// begins with its space, so the first word of the table that the line holds
// is the first one found at one of its spaces.
std::string_view DayCodeOf(std::string_view line) {
  const std::vector<DayCode>& codes = DayCodes();
  std::size_t best = codes.size();
  for (std::size_t at = line.find(' '); at != std::string_view::npos && best > 0; at = line.find(' ', at + 1)) {
    std::string_view rest = line.substr(at);
    // The first character's two bytes are compared on their own first: they
    // rule out all but one or two words, without a whole comparison each.
    if (rest.size() < 3) break;
    for (std::size_t i = 0; i < best; ++i) {
      const std::string& word = codes[i].word;
      if (rest[1] == word[1] && rest[2] == word[2] && rest.starts_with(word)) {
        best = i;
        break;
      }
    }
  }
  return best < codes.size() ? std::string_view(codes[best].code) : std::string_view();
}

void AppendTimeHeader(std::string& out, std::string_view line) {
  line = Looked(line);
  out.push_back('*');
  out.append(DayCodeOf(line)).append(Chars(line, 1)).append(Chars(line, 4)).push_back('*');
}

void AppendCodeItem(std::string& out, std::string_view line) {
  line = Looked(line);
  out.push_back('*');
  out.append(Chars(line, 7)).push_back(line.find("ROM") != std::string_view::npos ? '*' : '#');
}

}  // namespace

std::optional<std::string> BuildTimerText(const std::vector<std::string>& lines, std::size_t capacity) {
  std::string text(command::kTimerClear);
  std::string previous;
  std::string header;
  for (const std::string& line : lines) {
    header.clear();
    AppendTimeHeader(header, line);
    if (header != previous) {
      text += header;
      previous.swap(header);
    }
    AppendCodeItem(text, line);
    if (text.size() > capacity) return std::nullopt;
  }
  return text;
}

}  // namespace zecon
