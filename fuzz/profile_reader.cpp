// The settings file parser and its one-key edit over any bytes. The input's
// first line is "section<TAB>key<TAB>value" to write; the rest is the file.
// Checks: the lines cover the file exactly, a written entry reads back, and
// every other key keeps its value (and no key appears or goes away).
//
// The keys of both texts are compared through one sorted index each, so a run
// costs O(n log n) in the file's size rather than one look-up per key.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ProfileText.h"
#include "text/ByteText.h"

namespace {

using zecon::ProfileLine;

std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view NextField(std::string_view& s) {
  std::size_t tab = s.find('\t');
  std::string_view field = s.substr(0, tab);
  s = tab == std::string_view::npos ? std::string_view{} : s.substr(tab + 1);
  return field;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Orders texts ignoring ASCII case, as the profile compares names.
int CompareFolded(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct Entry {
  std::string_view section, key, value;
};

bool SameName(const Entry& a, const Entry& b) {
  return zecon::EqualsIgnoringAsciiCase(a.section, b.section) && zecon::EqualsIgnoringAsciiCase(a.key, b.key);
}

// Every key of the text with the value a look-up finds: the first line of that
// key in any section of that name, cut at NUL. Sorted by section, then key.
std::vector<Entry> KeyIndex(const std::vector<ProfileLine>& lines) {
  std::vector<Entry> entries;
  std::string_view current;
  bool seenSection = false;
  for (const ProfileLine& line : lines) {
    if (line.kind == ProfileLine::kSection) {
      current = line.name;
      seenSection = true;
    } else if (line.kind == ProfileLine::kKey && seenSection) {
      entries.push_back({current, line.name, line.value.substr(0, line.value.find('\0'))});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    int bySection = CompareFolded(a.section, b.section);
    return bySection != 0 ? bySection < 0 : CompareFolded(a.key, b.key) < 0;
  });
  // The stable sort keeps file order among equal names: the first one wins.
  entries.erase(std::unique(entries.begin(), entries.end(), SameName), entries.end());
  return entries;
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
  joined.reserve(text.size());
  for (const ProfileLine& line : lines) joined += line.text;
  Check(joined == text);

  const auto updated = zecon::SetProfileValue(text, section, key, value);
  Check(updated.has_value() == zecon::IsWritableProfileEntry(section, key, value));
  if (!updated) return 0;

  auto written = zecon::FindProfileValue(*updated, section, key);
  Check(written && *written == TrimBlanks(value).substr(0, TrimBlanks(value).find('\0')));

  // Every other key of the file reads the same before and after.
  const Entry target{section, key, {}};
  std::vector<Entry> before = KeyIndex(lines);
  std::vector<Entry> after = KeyIndex(zecon::SplitProfile(*updated));
  auto without = [&](std::vector<Entry>& entries) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return SameName(e, target); }),
                  entries.end());
  };
  without(before);
  without(after);
  Check(before.size() == after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    Check(SameName(before[i], after[i]) && before[i].value == after[i].value);

  // The index agrees with the look-up itself (checked on a few keys, each a whole pass).
  for (std::size_t i : {std::size_t{0}, before.size() / 2, before.size() - 1}) {
    if (i >= before.size()) continue;
    Check(zecon::FindProfileValue(text, before[i].section, before[i].key) == before[i].value);
  }
  return 0;
}
