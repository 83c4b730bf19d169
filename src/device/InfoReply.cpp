#include "device/InfoReply.h"

#include <algorithm>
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

std::string DayWordOf(std::string_view dayField, std::string_view entry) {
  struct Rule {
    std::string_view field;
    bool exact;  // equal, ignoring ASCII case; otherwise contained, case counting
    std::string_view word;
  };
  static constexpr Rule rules[] = {
      {"DAILY", true, "毎日"}, {"ToTHU", true, "月～木"}, {"ToFRI", true, "月～金"},
      {"ToSAT", true, "月～土"}, {"SUN", false, "日曜"}, {"MON", false, "月曜"},
      {"TUE", false, "火曜"}, {"WED", false, "水曜"}, {"THU", false, "木曜"},
      {"FRI", false, "金曜"}, {"SAT", false, "土曜"}};
  std::string_view word = "当日";
  for (const Rule& rule : rules) {
    bool match = rule.exact ? EqualsIgnoringAsciiCase(dayField, rule.field)
                            : dayField.find(rule.field) != std::string_view::npos;
    if (match) {
      word = rule.word;
      break;
    }
  }
  std::string result = Sjis(word);
  if (entry.find("R ") != std::string_view::npos) result = Sjis("毎週") + result;
  return result;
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
    lines.push_back(std::string(timeAndCode) + " " + DayWordOf(dayField, entry));
    cursor = colon + 2;
  }
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::string_view(a).substr(0, 5) < std::string_view(b).substr(0, 5);
  });
  return lines;
}

}  // namespace zecon
