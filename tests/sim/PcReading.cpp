#include "PcReading.h"

#include <cctype>
#include <cstring>

namespace zecon::sim::test {
namespace {

constexpr std::size_t kSearchLength = 255;

std::string PickWords(const char* text, int skip, int take) {
  std::size_t i = 0;
  std::string result;
  for (int s = 0; s < skip; ++s) {
    while (text[i] != '\0' && text[i] != ' ') ++i;
    while (text[i] == ' ') ++i;
  }
  for (int j = 1; j <= take; ++j) {
    while (text[i] != '\0' && text[i] != ' ' && text[i] != '\r') result += text[i++];
    if (j == take) break;
    while (text[i] == ' ') result += text[i++];
  }
  return result.substr(0, 255);
}

std::optional<std::string> Keyword(const std::string& reply, const char* keyword, int skip) {
  std::string search = reply.substr(0, kSearchLength);
  std::size_t at = search.find(keyword);
  if (at == std::string::npos) return std::nullopt;
  return PickWords(reply.c_str() + at + 1, skip, 1);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string DayWord(const std::string& entry) {
  std::string field = entry.substr(0, 5);
  std::string word;
  if (EqualsNoCase(field, "DAILY")) word = "毎日";
  else if (EqualsNoCase(field, "ToTHU")) word = "月～木";
  else if (EqualsNoCase(field, "ToFRI")) word = "月～金";
  else if (EqualsNoCase(field, "ToSAT")) word = "月～土";
  else {
    static const char* const kDays[][2] = {{"SUN", "日曜"}, {"MON", "月曜"}, {"TUE", "火曜"},
                                           {"WED", "水曜"}, {"THU", "木曜"}, {"FRI", "金曜"},
                                           {"SAT", "土曜"}};
    word = "当日";
    for (const auto& day : kDays) {
      if (field.find(day[0]) != std::string::npos) {
        word = day[1];
        break;
      }
    }
  }
  if (entry.find("R ") != std::string::npos) word = "毎週" + word;
  return word;
}

}  // namespace

PcSettings ReadSettings(const std::string& reply) {
  PcSettings s;
  s.date = Keyword(reply, "DATE", 1);
  s.time = Keyword(reply, "DATE", 3);
  s.password = Keyword(reply, "PASSWORD", 1);
  if (auto ratio = Keyword(reply, "RATIO", 1)) s.ratio = ratio->substr(std::min<std::size_t>(1, ratio->size()), 1);
  s.answerTime = Keyword(reply, "RING", 2);
  s.sendWait = Keyword(reply, "WAIT", 1);
  if (auto adjust = Keyword(reply, "ADJUST TIME", 3)) s.adjust = adjust->substr(0, 4);
  return s;
}

std::vector<std::string> ReadTimerLines(const std::string& reply) {
  std::vector<std::string> lines;
  std::size_t at = reply.substr(0, kSearchLength).find("TIMER");
  if (at == std::string::npos) return lines;
  std::size_t cursor = at + 1;
  for (;;) {
    std::size_t colon = reply.substr(0, cursor + 255).find(':', cursor);
    if (colon == std::string::npos || colon < 8) return lines;
    std::string entry = reply.substr(colon - 8, 17);
    lines.push_back(entry.substr(6, 11) + " " + DayWord(entry));
    cursor = colon + 2;
  }
}

std::string DayCodeOf(const std::string& dayWord) {
  static const char* const kCodes[][2] = {
      {"日曜", "00"}, {"月曜", "01"}, {"火曜", "02"}, {"水曜", "03"}, {"木曜", "04"},
      {"金曜", "05"}, {"土曜", "06"}, {"月～木", "20"}, {"月～金", "21"}, {"月～土", "22"},
      {"毎週日曜", "10"}, {"毎週月曜", "11"}, {"毎週火曜", "12"}, {"毎週水曜", "13"},
      {"毎週木曜", "14"}, {"毎週金曜", "15"}, {"毎週土曜", "16"}};
  for (const auto& code : kCodes)
    if (dayWord == code[0]) return code[1];
  return "";
}

std::optional<std::string> ReadLearnedSignal(const std::string& reply) {
  std::string kept;
  for (char c : reply)
    if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
  if (kept.size() <= 7) return std::nullopt;
  return kept.substr(3);
}

}  // namespace zecon::sim::test
