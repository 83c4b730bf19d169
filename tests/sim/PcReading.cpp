// SPDX-License-Identifier: GPL-3.0-or-later
#include "PcReading.h"

#include <cctype>

#include "core/device/InfoReply.h"
#include "core/text/Cp932.h"

namespace zecon::sim::test {

PcSettings ReadSettings(const std::string& reply) {
  TDeviceFields f = ParseDeviceFields(reply.c_str());
  return {f.Date, f.Time, f.Password, f.Ratio, f.AnswerTime, f.SendWait, f.TimeAdjust};
}

std::vector<std::string> ReadTimerLines(const std::string& reply) {
  std::vector<std::string> lines;
  for (const std::string& line : ParseTimerLines(reply.c_str())) lines.push_back(SjisToUtf8(line));
  return lines;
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
