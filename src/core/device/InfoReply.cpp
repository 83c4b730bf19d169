// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/device/InfoReply.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/DayWords.h"

namespace zecon {

std::string PickWords(const char* text, int skip, int take) {
  const char* p = text;
  for (int i = 0; i < skip; ++i) {
    p += std::strcspn(p, " ");
    p += std::strspn(p, " ");
  }
  // Each run of word characters or spaces goes in at once, and only up to the
  // 255th byte: nothing after it would be kept.
  std::string result;
  auto takeRun = [&result, &p](std::size_t length) {
    result.append(p, std::min(length, kTextLimit - result.size()));
    p += length;
  };
  for (int j = 1; j <= take && result.size() < kTextLimit; ++j) {
    takeRun(std::strcspn(p, " \r"));
    if (j == take) break;
    takeRun(std::strspn(p, " "));
  }
  return result;
}

namespace {

// The part of a reply that keywords are looked for in.
std::string_view SearchText(const char* reply) { return {reply, strnlen(reply, kInfoSearchLimit)}; }

// Offset of the first occurrence of `keyword` lying wholly within the search text.
std::optional<std::size_t> FindKeyword(std::string_view search, std::string_view keyword) {
  std::size_t at = search.find(keyword);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::string> Value(const char* reply, std::string_view search, std::string_view keyword, int skip) {
  auto at = FindKeyword(search, keyword);
  if (!at) return std::nullopt;
  return PickWords(reply + *at + 1, skip, 1);
}

}  // namespace

TDeviceFields ParseDeviceFields(const char* reply) {
  const std::string_view search = SearchText(reply);
  TDeviceFields f;
  f.Date = Value(reply, search, "DATE", 1);
  f.Time = Value(reply, search, "DATE", 3);
  f.Password = Value(reply, search, "PASSWORD", 1);
  if (auto ratio = Value(reply, search, "RATIO", 1)) f.Ratio = ratio->size() >= 2 ? ratio->substr(1, 1) : "";
  f.AnswerTime = Value(reply, search, "RING", 2);
  f.SendWait = Value(reply, search, "WAIT", 1);
  if (auto adjust = Value(reply, search, "ADJUST TIME", 3)) f.TimeAdjust = adjust->substr(0, 4);
  return f;
}

namespace {

// Every keyword a reply of the unit holds one of.
constexpr std::string_view kInfoKeywords[] = {"DATE", "PASSWORD", "RATIO", "RING", "WAIT", "ADJUST TIME", "TIMER"};

}  // namespace

TInfoReplyCheck CheckInfoReply(const char* reply, bool cut, bool forTimerList) {
  const std::string_view search = SearchText(reply);
  const bool recognisable = std::any_of(std::begin(kInfoKeywords), std::end(kInfoKeywords),
                                        [search](std::string_view k) { return FindKeyword(search, k).has_value(); });
  if (!recognisable) return {false, Sjis("受信した情報に設定値もタイマーデータもありません")};
  // The number is the info buffer's capacity.
  if (cut && forTimerList) return {false, Sjis("受信した情報が3000バイトを超えたため、タイマーデータは読み込みませんでした")};
  if (cut) return {true, Sjis("受信した情報が3000バイトを超えたため、以降を切り捨てました")};
  return {true, {}};
}

namespace {

struct DayRule {
  std::string_view field;
  bool exact;  // equal, ignoring ASCII case; otherwise contained, case counting
  std::string_view word;
};
constexpr std::string_view Day(std::size_t at) { return kDayTable[at].Word; }
constexpr DayRule kDayRules[] = {
    {"DAILY", true, Day(kEveryDay)},         {"ToTHU", true, Day(kMondayToThursday)},
    {"ToFRI", true, Day(kMondayToThursday + 1)}, {"ToSAT", true, Day(kMondayToThursday + 2)},
    {"SUN", false, Day(kSunday)},            {"MON", false, Day(kSunday + 1)},
    {"TUE", false, Day(kSunday + 2)},        {"WED", false, Day(kSunday + 3)},
    {"THU", false, Day(kSunday + 4)},        {"FRI", false, Day(kSunday + 5)},
    {"SAT", false, Day(kSunday + 6)}};
constexpr std::size_t kDayRuleCount = std::size(kDayRules);

// The CP932 words of the rules, in their order, then "当日" for a field that
// matches none; converted once, as every timer line needs one.
const std::array<std::string, kDayRuleCount + 1>& DayWordsCp932() {
  static const std::array<std::string, kDayRuleCount + 1> words = [] {
    std::array<std::string, kDayRuleCount + 1> converted;
    for (std::size_t i = 0; i < kDayRuleCount; ++i) converted[i] = Sjis(kDayRules[i].word);
    converted[kDayRuleCount] = Sjis(kDayTable[kSameDay].Word);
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

// Byte tables for the day field, looked up rather than compared, as every
// timer line of a reply needs them: ASCII upper case, and the first letters
// of the day names (S, M, T, W, F).
constexpr std::array<unsigned char, 256> kAsciiUpper = [] {
  std::array<unsigned char, 256> upper{};
  for (std::size_t b = 0; b < upper.size(); ++b)
    upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
  return upper;
}();
constexpr std::array<bool, 256> kDayNameStart = [] {
  std::array<bool, 256> start{};
  for (unsigned char c : std::string_view("SMTWF")) start[c] = true;
  return start;
}();

constexpr std::uint64_t UpperPacked(std::string_view bytes) {
  std::uint64_t packed = 0;
  for (char c : bytes) packed = (packed << 8) | kAsciiUpper[static_cast<unsigned char>(c)];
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
    if (!kDayNameStart[static_cast<unsigned char>(*p)]) continue;  // most windows end here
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

bool IsWeekly(std::string_view entry) {
  const char* end = entry.data() + entry.size();
  for (const char* r = entry.data(); r < end; ++r) {
    r = static_cast<const char*>(std::memchr(r, 'R', static_cast<std::size_t>(end - r)));
    if (r == nullptr) return false;
    if (r + 1 < end && r[1] == ' ') return true;
  }
  return false;
}

// What follows a timer line's time and code key: a space, "毎週" for a weekly
// entry and the day word. Indexed by day rule, weekly ones after the others;
// converted once, as every timer line needs one.
constexpr std::size_t kLineEndCount = 2 * (kDayRuleCount + 1);
const std::array<std::string, kLineEndCount>& LineEnds() {
  static const std::array<std::string, kLineEndCount> ends = [] {
    std::array<std::string, kLineEndCount> built;
    for (std::size_t rule = 0; rule <= kDayRuleCount; ++rule) {
      built[rule] = " " + DayWordsCp932()[rule];
      built[kDayRuleCount + 1 + rule] = " " + WeeklyCp932() + DayWordsCp932()[rule];
    }
    return built;
  }();
  return ends;
}

// A timer entry as found, before its line is built: the line's time and code
// key (in the reply), its end and, as a number that orders as they do, its
// first five bytes. Kept small, as the entries are moved while they are sorted.
struct TimerEntry {
  std::uint64_t startKey;
  const char* timeAndCode;
  std::uint8_t timeAndCodeLength;  // at most the 17 characters of the entry
  std::uint8_t lineEnd;
};

// Only where the reply begins or ends within an entry is its time and code
// key shorter than five bytes; every line has at least the colon, the space
// and a day word.
std::uint64_t ShortStartKey(std::string_view timeAndCode, const std::string& lineEnd) {
  const std::string line = std::string(timeAndCode) + lineEnd;
  return Packed(std::string_view(line).substr(0, 5));
}

TimerEntry EntryOf(std::string_view timeAndCode, std::string_view dayField, std::string_view entry) {
  const std::size_t lineEnd = DayRuleOf(dayField) + (IsWeekly(entry) ? kDayRuleCount + 1 : 0);
  const std::uint64_t startKey = timeAndCode.size() >= 5 ? Packed(timeAndCode.substr(0, 5))
                                                         : ShortStartKey(timeAndCode, LineEnds()[lineEnd]);
  return {startKey, timeAndCode.data(), static_cast<std::uint8_t>(timeAndCode.size()),
          static_cast<std::uint8_t>(lineEnd)};
}

std::string LineOf(const TimerEntry& entry) {
  const std::string& end = LineEnds()[entry.lineEnd];
  std::string line(entry.timeAndCode, entry.timeAndCodeLength);
  line.append(end);
  return line;
}

// In the order shown: by start time, equal times in reply order.
void SortByStart(std::vector<TimerEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TimerEntry& a, const TimerEntry& b) { return a.startKey < b.startKey; });
}

}  // namespace

std::vector<std::string> ParseTimerLines(const char* reply) {
  auto timer = FindKeyword(SearchText(reply), "TIMER");
  if (!timer) return {};
  // The entries are found and ordered first and each line is built once, in
  // its place: a reply may hold over a thousand of them.
  std::vector<TimerEntry> entries;
  const std::size_t length = std::strlen(reply);
  std::size_t cursor = *timer + 1;
  while (cursor < length) {
    const void* found = std::memchr(reply + cursor, ':', std::min(kInfoSearchLimit, length - cursor));
    if (found == nullptr) break;
    const std::size_t colon = static_cast<std::size_t>(static_cast<const char*>(found) - reply);
    // The entry is the 17 characters from 8 before the colon. Characters before
    // the reply's start or past its end are not part of it.
    const std::size_t first = colon >= 8 ? colon - 8 : 0;
    const std::size_t last = std::min(colon + 9, length);  // one past the 17th character
    const std::string_view entry(reply + first, last - first);
    const std::size_t colonInEntry = colon - first;
    const std::string_view dayField =
        colonInEntry >= 3 ? std::string_view(reply + first, std::min<std::size_t>(5, colonInEntry - 3))
                          : std::string_view{};
    const std::string_view timeAndCode =
        colonInEntry >= 2 ? std::string_view(reply + colon - 2, last - (colon - 2)) : entry;
    entries.push_back(EntryOf(timeAndCode, dayField, entry));
    cursor = colon + 2;
  }
  SortByStart(entries);
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const TimerEntry& entry : entries) lines.push_back(LineOf(entry));
  return lines;
}

}  // namespace zecon
