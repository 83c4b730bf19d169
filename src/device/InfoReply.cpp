#include "device/InfoReply.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <cstring>

#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {

std::string PickWords(const char* text, int skip, int take) {
  std::string result;
  const char* p = text;
  for (int i = 0; i < skip; ++i) {
    while (*p != ' ' && *p != '\0') ++p;
    while (*p == ' ') ++p;
  }
  for (int j = 1; j <= take; ++j) {
    while (*p != ' ' && *p != '\0' && *p != '\r') result += *p++;
    if (j == take) break;
    while (*p == ' ') result += *p++;
    if (result.size() > kTextLimit) break;
  }
  return Cut(result);
}

namespace {

// Offset of the first occurrence of `keyword` lying wholly within the search text.
std::optional<std::size_t> FindKeyword(const char* reply, std::string_view keyword) {
  std::string_view search(reply, strnlen(reply, kInfoSearchLimit));
  std::size_t at = search.find(keyword);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::string> Value(const char* reply, std::string_view keyword, int skip) {
  auto at = FindKeyword(reply, keyword);
  if (!at) return std::nullopt;
  return PickWords(reply + *at + 1, skip, 1);
}

}  // namespace

TDeviceFields ParseDeviceFields(const char* reply) {
  TDeviceFields f;
  f.Date = Value(reply, "DATE", 1);
  f.Time = Value(reply, "DATE", 3);
  f.Password = Value(reply, "PASSWORD", 1);
  if (auto ratio = Value(reply, "RATIO", 1)) f.Ratio = ratio->size() >= 2 ? ratio->substr(1, 1) : "";
  f.AnswerTime = Value(reply, "RING", 2);
  f.SendWait = Value(reply, "WAIT", 1);
  if (auto adjust = Value(reply, "ADJUST TIME", 3)) f.TimeAdjust = adjust->substr(0, 4);
  return f;
}

namespace {

struct DayRule {
  std::string_view field;
  bool exact;  // equal, ignoring ASCII case; otherwise contained, case counting
  std::string_view word;
};
constexpr DayRule kDayRules[] = {
    {"DAILY", true, "毎日"}, {"ToTHU", true, "月～木"}, {"ToFRI", true, "月～金"},
    {"ToSAT", true, "月～土"}, {"SUN", false, "日曜"}, {"MON", false, "月曜"},
    {"TUE", false, "火曜"}, {"WED", false, "水曜"}, {"THU", false, "木曜"},
    {"FRI", false, "金曜"}, {"SAT", false, "土曜"}};
constexpr std::size_t kDayRuleCount = std::size(kDayRules);

// The CP932 words of the rules, in their order, then "当日" for a field that
// matches none; converted once, as every timer line needs one.
const std::array<std::string, kDayRuleCount + 1>& DayWordsCp932() {
  static const std::array<std::string, kDayRuleCount + 1> words = [] {
    std::array<std::string, kDayRuleCount + 1> converted;
    for (std::size_t i = 0; i < kDayRuleCount; ++i) converted[i] = Sjis(kDayRules[i].word);
    converted[kDayRuleCount] = Sjis("当日");
    return converted;
  }();
  return words;
}

const std::string& WeeklyCp932() {
  static const std::string weekly = Sjis("毎週");
  return weekly;
}

constexpr std::uint64_t Packed(std::string_view bytes) {
  std::uint64_t packed = 0;
  for (char c : bytes) packed = (packed << 8) | static_cast<unsigned char>(c);
  return packed;
}

constexpr std::uint64_t UpperPacked(std::string_view bytes) {
  std::uint64_t packed = 0;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    packed = (packed << 8) | (b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
  }
  return packed;
}

// The rule that decides a day field's word, or kDayRuleCount when none does:
// the first of the table that matches. The exact rules come first and have
// five-character fields; of the contained (three-character) ones the first
// that occurs anywhere in the field wins. Matched by packed bytes, one switch
// each, as every timer line of a reply needs this.
std::size_t DayRuleOf(std::string_view dayField) {
  static_assert(kDayRules[0].field == "DAILY" && kDayRules[3].field == "ToSAT" &&
                kDayRules[4].field == "SUN" && kDayRules[10].field == "SAT");
  if (dayField.size() == 5) {
    switch (UpperPacked(dayField)) {
      case UpperPacked("DAILY"): return 0;
      case UpperPacked("ToTHU"): return 1;
      case UpperPacked("ToFRI"): return 2;
      case UpperPacked("ToSAT"): return 3;
      default: break;
    }
  }
  std::size_t best = kDayRuleCount;
  for (const char* p = dayField.data(); p + 3 <= dayField.data() + dayField.size(); ++p) {
    std::size_t rule = kDayRuleCount;
    switch (Packed(std::string_view(p, 3))) {
      case Packed("SUN"): rule = 4; break;
      case Packed("MON"): rule = 5; break;
      case Packed("TUE"): rule = 6; break;
      case Packed("WED"): rule = 7; break;
      case Packed("THU"): rule = 8; break;
      case Packed("FRI"): rule = 9; break;
      case Packed("SAT"): rule = 10; break;
      default: break;
    }
    best = std::min(best, rule);
  }
  return best;
}

const std::string& DayWordCp932(std::string_view dayField) { return DayWordsCp932()[DayRuleOf(dayField)]; }

bool IsWeekly(std::string_view entry) {
  const char* end = entry.data() + entry.size();
  for (const char* r = entry.data(); r < end; ++r) {
    r = static_cast<const char*>(std::memchr(r, 'R', static_cast<std::size_t>(end - r)));
    if (r == nullptr) return false;
    if (r + 1 < end && r[1] == ' ') return true;
  }
  return false;
}

// The first five bytes of a line, which every timer line has (at least the
// colon, a space and a day word), as a number that orders as they do.
std::uint64_t StartKey(const std::string& line) { return Packed(std::string_view(line.data(), 5)); }

// Stable sort of the lines by their first five bytes: a radix sort of those
// bytes, last byte first, which keeps lines with equal bytes in their order.
std::vector<std::string> SortedByStart(std::vector<std::string> lines) {
  const std::size_t n = lines.size();
  std::vector<std::uint64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = StartKey(lines[i]);
  std::vector<std::size_t> order(n), spare(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (int shift = 0; shift < 40; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (std::size_t i : order) ++start[((keys[i] >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (std::size_t i : order) spare[start[(keys[i] >> shift) & 0xFF]++] = i;
    order.swap(spare);
  }
  std::vector<std::string> sorted;
  sorted.reserve(n);
  for (std::size_t i : order) sorted.push_back(std::move(lines[i]));
  return sorted;
}

}  // namespace

std::string DayWordOf(std::string_view dayField, std::string_view entry) {
  const std::string& word = DayWordCp932(dayField);
  return IsWeekly(entry) ? WeeklyCp932() + word : word;
}

std::vector<std::string> ParseTimerLines(const char* reply) {
  std::vector<std::string> lines;
  auto timer = FindKeyword(reply, "TIMER");
  if (!timer) return lines;
  const std::size_t length = std::strlen(reply);
  std::size_t cursor = *timer + 1;
  while (cursor < length) {
    std::string_view window(reply + cursor, std::min<std::size_t>(kInfoSearchLimit, length - cursor));
    std::size_t colon = window.find(':');
    if (colon == std::string_view::npos) break;
    colon += cursor;
    // The entry is the 17 characters from 8 before the colon. Characters before
    // the reply's start or past its end are not part of it.
    std::size_t first = colon >= 8 ? colon - 8 : 0;
    std::size_t last = std::min(colon + 9, length);  // one past the 17th character
    std::string_view entry(reply + first, last - first);
    std::size_t colonInEntry = colon - first;
    std::string_view dayField =
        colonInEntry >= 3 ? entry.substr(0, std::min<std::size_t>(5, colonInEntry - 3)) : std::string_view{};
    std::string_view timeAndCode = colonInEntry >= 2 ? entry.substr(colonInEntry - 2) : entry;
    const std::string& word = DayWordCp932(dayField);
    const bool weekly = IsWeekly(entry);
    std::string& line = lines.emplace_back();
    line.reserve(timeAndCode.size() + 1 + (weekly ? WeeklyCp932().size() : 0) + word.size());
    line.append(timeAndCode).append(1, ' ');
    if (weekly) line.append(WeeklyCp932());
    line.append(word);
    cursor = colon + 2;
  }
  // In the order shown: by start time, equal times in reply order.
  return SortedByStart(std::move(lines));
}

}  // namespace zecon
