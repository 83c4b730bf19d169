// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/device/CodeComment.h"

#include "core/text/NumFilter.h"
#include "core/files/Errors.h"
#include "core/device/InfoReply.h"
#include "core/settings/ProfileFile.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {

// Walks from the start because a CP932 trail byte can look like a lead byte, so its role depends
// on the bytes before it. With limit 40, a double-byte character starting at offset 39 is dropped
// and 39 bytes remain.
std::string CutComment(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = 0;
  while (end < limit) {
    std::size_t width = IsSjisLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

// Lengths are in bytes, and the first two are copied without a check that they are digits.
std::optional<std::string> CodeKeyOf(std::string_view code) {
  if (code.size() != 3 || (code[2] != '*' && code[2] != '#')) return std::nullopt;
  std::string key(code.substr(0, 2));
  key += code[2] == '*' ? "ROM" : "RAM";
  return key;
}

std::optional<std::string> CodeCommentPattern(std::string_view codeKey) {
  // The length test keeps both substr calls in range, since they throw for a start past the end.
  std::string_view kind = codeKey.size() >= 5 ? codeKey.substr(2, 3) : std::string_view();
  char mark;
  if (kind == "ROM") {
    mark = '*';
  } else if (kind == "RAM") {
    mark = '#';
  } else {
    return std::nullopt;
  }
  // The leading space keeps code 10 from matching inside "110*".
  std::string pattern = " ";
  pattern.append(codeKey.substr(0, 2)).push_back(mark);
  pattern.append(codeKey.substr(5));
  return pattern;
}

std::string RegistryCodeComment(const std::vector<std::string>& lines, std::string_view codeKey) {
  std::optional<std::string> pattern = CodeCommentPattern(codeKey);
  if (!pattern) return {};
  for (const std::string& line : lines) {
    std::size_t at = line.find(*pattern);
    if (at == std::string::npos) continue;
    // The word that ends at the pattern's space.
    std::size_t start = 0;
    // At offset 0 there is no word before the code, and at - 1 would wrap around. In "MAKER1 TV2
    // Power 10*" the pattern is at 16 and the space before the word at 10, so the word is "Power".
    if (at > 0) {
      std::size_t space = line.rfind(' ', at - 1);
      start = space == std::string::npos ? 0 : space + 1;
    }
    std::string word = line.substr(start, at - start);
    // Matches "None" anywhere in the word; a later line may still supply the comment.
    if (word.find("None") != std::string::npos) continue;
    return Cut(PickWords(line.c_str(), 0, 2) + " " + word);
  }
  return {};
}

std::string SettingsCodeComment(const ProfileFile& profile, const std::string& codeKey) {
  // One byte more than a comment holds tells a longer, hand-edited value.
  return CutComment(profile.GetPrivateProfileString(kCommentSection, codeKey, "", kCommentLimit + 2),
                  kCommentLimit);
}

// Any value but 1 puts the registry first.
std::string ChooseCodeComment(int firstComment, const std::string& registry, const std::string& settings) {
  if (firstComment == 1) return settings.empty() ? registry : settings;
  return registry.empty() ? settings : registry;
}

TCommentKey CodeCommentKey(const std::string& code, int kindIndex, const std::string& comment) {
  if (code.empty()) return {std::nullopt, Sjis("コードを入力して下さい")};
  if (comment.empty()) return {std::nullopt, Sjis("コメントを入力して下さい")};
  // Going through an integer drops leading zeros: "007" gives "7RAM", which is then padded to
  // "07RAM".
  std::string key = DecimalText(StrToInt(code)) + (kindIndex == 0 ? "ROM" : "RAM");
  if (key.size() == 4) key = "0" + key;
  return {key, {}};
}

// Only the sign of delta counts. Adding 99 steps down without going below zero: 0 gives 99, and 5
// gives 104 % 100 = 4.
std::string StepCode(const std::string& code, int delta) {
  // Wider than int: a text set from outside may hold any integer.
  long long n = StrToInt(NumFilter(1, code, "0"));
  // C++'s % keeps the sign of the dividend, as the unit's codes are counted.
  return DecimalText((n + (delta > 0 ? 1 : 99)) % 100);
}

}  // namespace zecon
