// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file parser and its one-key edit over any bytes. The input's
// first line is "section<TAB>key<TAB>value" to write; the rest is the file.
// Checks: the lines cover the file exactly, a written entry reads back, and
// every other key keeps its value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/ProfileText.h"
#include "core/text/ByteText.h"

namespace {

using zecon::ProfileLine;

std::string_view NextField(std::string_view& s) {
  std::size_t tab = s.find('\t');
  std::string_view field = s.substr(0, tab);
  s = tab == std::string_view::npos ? std::string_view{} : s.substr(tab + 1);
  return field;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsKeyLine(const ProfileLine& line, std::string_view key) {
  return line.kind == ProfileLine::kKey && zecon::EqualsIgnoringAsciiCase(line.name, key);
}

bool IsBlankLine(const ProfileLine& line) {
  return line.kind == ProfileLine::kOther && line.text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The edit leaves every line but its own byte for byte: the lines after it are
// the file's lines with the key's line replaced (same spelling, same ending) or
// with lines added at one place: the key's line, blank lines and, only at the
// end of the file, the section's header. The line before an addition may gain
// the line ending it lacked. One pass over both, so a run costs O(n) and not
// one look-up per key.
void CheckOnlyTheKeyChanged(const std::vector<ProfileLine>& before, const std::vector<ProfileLine>& after,
                            std::string_view section, std::string_view key) {
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head].text == after[head].text) ++head;
  std::size_t tail = 0;
  while (head + tail < before.size() && head + tail < after.size() &&
         before[before.size() - 1 - tail].text == after[after.size() - 1 - tail].text)
    ++tail;
  const std::size_t removed = before.size() - head - tail;  // lines of the file that changed
  const std::size_t added = after.size() - head - tail;     // lines in their place
  if (removed == 0 && added == 0) return;                   // the same value again
  Check(removed <= 1);
  if (removed == 1 && added == 1 && IsKeyLine(before[head], key)) {
    Check(after[head].kind == ProfileLine::kKey && after[head].name == before[head].name);
    Check((before[head].text.back() == '\n') == (after[head].text.back() == '\n'));
    return;
  }
  std::size_t at = head;
  if (removed == 1) {
    // The line an addition follows, with a line ending now.
    Check(added >= 2);
    const std::string_view was = before[head].text, now = after[head].text;
    Check(!was.empty() && was.back() != '\n' && now.size() > was.size() && now.size() <= was.size() + 2 &&
          now.substr(0, was.size()) == was && now.back() == '\n');
    ++at;
  }
  int keyLines = 0;
  for (; at < head + added; ++at) {
    const ProfileLine& line = after[at];
    if (line.kind == ProfileLine::kKey) {
      Check(line.name == key);
      ++keyLines;
    } else if (line.kind == ProfileLine::kSection) {
      Check(zecon::EqualsIgnoringAsciiCase(line.name, section) && tail == 0);
    } else {
      Check(IsBlankLine(line));
    }
  }
  Check(keyLines == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string_view head = newline == std::string_view::npos ? std::string_view{} : input.substr(0, newline);
  std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
  std::string_view section = NextField(head);
  std::string_view key = NextField(head);
  std::string_view value = head;

  const auto lines = zecon::SplitProfile(text);
  std::size_t covered = 0;
  for (const ProfileLine& line : lines) {
    Check(line.text.data() == text.data() + covered && !line.text.empty());
    covered += line.text.size();
  }
  Check(covered == text.size());

  const auto updated = zecon::SetProfileValue(text, section, key, value);
  Check(updated.has_value() == zecon::IsWritableProfileEntry(section, key, value));
  if (!updated) return 0;

  auto written = zecon::FindProfileValue(*updated, section, key);
  // Whole, blanks and quotes included: the edit quotes where reading would trim.
  Check(written && *written == value);

  // Every other key of the file reads the same before and after: no line but
  // the key's own changed, and no section header came before other lines.
  CheckOnlyTheKeyChanged(lines, zecon::SplitProfile(*updated), section, key);
  return 0;
}
