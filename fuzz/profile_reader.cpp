// The settings file parser and its one-key edit over any bytes. The input's
// first line is "section<TAB>key<TAB>value" to write; the rest is the file.
// Checks: the lines cover the file exactly, a written entry reads back, and
// every other key keeps its value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ProfileText.h"
#include "text/ByteText.h"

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
  std::string joined;
  for (const ProfileLine& line : lines) joined += line.text;
  Check(joined == text);

  const auto updated = zecon::SetProfileValue(text, section, key, value);
  Check(updated.has_value() == zecon::IsWritableProfileEntry(section, key, value));
  if (!updated) return 0;

  auto written = zecon::FindProfileValue(*updated, section, key);
  // Whole, blanks and quotes included: the edit quotes where reading would trim.
  Check(written && *written == value);

  // Every other key of the file reads the same before and after.
  std::string_view current;
  for (const ProfileLine& line : lines) {
    if (line.kind == ProfileLine::kSection) current = line.name;
    if (line.kind != ProfileLine::kKey) continue;
    if (zecon::EqualsIgnoringAsciiCase(current, section) && zecon::EqualsIgnoringAsciiCase(line.name, key)) continue;
    Check(zecon::FindProfileValue(text, current, line.name) == zecon::FindProfileValue(*updated, current, line.name));
  }
  return 0;
}
