// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/ProfileText.h"

#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Spaces and tabs around names and values are not part of them; a stray CR
// (a line ended by CR CR LF) is not either. None of these bytes can be the
// second byte of a double-byte character.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The line without its line ending.
std::string_view Content(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view Ending(std::string_view line) { return line.substr(Content(line).size()); }

// Only LF ends a line: a last line that stops at a lone CR has no ending yet.
bool HasLineEnd(std::string_view line) { return !line.empty() && line.back() == '\n'; }

bool IsBlankLine(const ProfileLine& line) { return Trim(Content(line.text)).empty(); }

// Index of the first "]" that is a character of its own, not the second byte
// of a double-byte one; npos when there is none.
std::size_t FindCloseBracket(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size()) {
    if (s[i] == ']') return i;
    i += IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  }
  return std::string_view::npos;
}

void Classify(std::string_view content, ProfileLine& line) {
  std::string_view c = Trim(content);
  if (c.empty() || c.front() == ';') return;
  if (c.front() == '[') {
    std::size_t close = FindCloseBracket(c, 1);
    line.kind = ProfileLine::kSection;
    line.name = Trim(c.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return;
  }
  // "=" (0x3D) is never the second byte of a double-byte character.
  std::size_t eq = c.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = Trim(c.substr(0, eq));
  if (key.empty()) return;
  line.kind = ProfileLine::kKey;
  line.name = key;
  line.value = Trim(c.substr(eq + 1));
}

// True when the text ends inside a double-byte character (a lone first byte):
// written before "]" it would swallow the bracket.
bool EndsInsideCharacter(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (IsSjisLeadByte(static_cast<unsigned char>(s[i]))) {
      if (i + 1 == s.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsQuoted(std::string_view s) { return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back(); }

// The value as a key line holds it: within quotes where trimming or
// unquoting would change it on reading.
std::string StoredValue(std::string_view value) {
  const bool blankEnds = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  if (!blankEnds && !IsQuoted(value)) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool HasBlankEnds(std::string_view s) {
  return !s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t');
}

// New lines follow the file's own convention; a new file gets CR LF, as the
// old platform wrote.
std::string_view LineEndingOf(std::string_view text) {
  std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return "\r\n";
  return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::vector<ProfileLine> SplitProfile(std::string_view text) {
  std::vector<ProfileLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    ProfileLine line;
    line.text = text.substr(pos, end - pos);
    std::string_view content = Content(line.text);
    if (pos == 0 && StartsWith(content, kBom)) content.remove_prefix(kBom.size());
    Classify(content, line);
    lines.push_back(line);
    pos = end;
  }
  return lines;
}

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
  bool inSection = false;
  for (const ProfileLine& line : SplitProfile(text)) {
    if (line.kind == ProfileLine::kSection) {
      if (inSection) break;  // the end of the first section of that name
      inSection = EqualsIgnoringAsciiCase(line.name, section);
    } else if (inSection && line.kind == ProfileLine::kKey && EqualsIgnoringAsciiCase(line.name, key)) {
      std::string_view value = line.value;
      value = value.substr(0, value.find('\0'));
      if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return std::nullopt;
}

bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value) {
  if (section.empty() || HasLineBreakOrNul(section) || HasBlankEnds(section) ||
      FindCloseBracket(section, 0) != std::string_view::npos || EndsInsideCharacter(section))
    return false;
  if (key.empty() || HasLineBreakOrNul(key) || HasBlankEnds(key) ||
      key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
    return false;
  return !HasLineBreakOrNul(value);
}

std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value) {
  if (!IsWritableProfileEntry(section, key, value)) return std::nullopt;
  const std::vector<ProfileLine> lines = SplitProfile(text);
  const std::string_view eol = LineEndingOf(text);
  auto offset = [&](const ProfileLine& line) { return static_cast<std::size_t>(line.text.data() - text.data()); };

  bool firstSectionSeen = false;
  bool inFirstSection = false;
  const ProfileLine* insertAfter = nullptr;  // last non-blank line of the first matching section
  for (const ProfileLine& line : lines) {
    if (line.kind == ProfileLine::kSection) {
      // Only the first section of the name is read, so only it is written.
      inFirstSection = !firstSectionSeen && EqualsIgnoringAsciiCase(line.name, section);
      if (inFirstSection) {
        firstSectionSeen = true;
        insertAfter = &line;
      }
      continue;
    }
    if (inFirstSection && line.kind == ProfileLine::kKey && EqualsIgnoringAsciiCase(line.name, key)) {
      std::string out;
      out.reserve(text.size() + value.size() + 6);
      out.append(text.substr(0, offset(line)));
      out.append(line.name).append("=").append(StoredValue(value)).append(Ending(line.text));
      out.append(text.substr(offset(line) + line.text.size()));
      return out;
    }
    if (inFirstSection && !IsBlankLine(line)) insertAfter = &line;
  }

  std::string entry = std::string(key) + "=" + StoredValue(value) + std::string(eol);
  std::string out;
  out.reserve(text.size() + section.size() + entry.size() + 8);
  if (insertAfter) {
    std::size_t cut = offset(*insertAfter) + insertAfter->text.size();
    out.append(text.substr(0, cut));
    if (!HasLineEnd(insertAfter->text)) out.append(eol);
    out.append(entry);
    out.append(text.substr(cut));
    return out;
  }
  out.append(text);
  if (!lines.empty()) {
    if (!HasLineEnd(lines.back().text)) out.append(eol);
    if (!IsBlankLine(lines.back())) out.append(eol);
  }
  out.append("[").append(section).append("]").append(eol);
  out.append(entry);
  return out;
}

}  // namespace zecon
