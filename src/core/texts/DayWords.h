// SPDX-License-Identifier: GPL-3.0-or-later
// The 19 day words of a timer line, in the order of the weekday list, with
// the day code each gives the unit: the one table the list, the reading of
// the unit's reply and the timer text take them from.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zecon {

struct TDayWord {
  std::string_view Word;  // UTF-8; the models hold it converted to CP932
  std::string_view Code;  // the two-digit day code of the timer text; empty: the time header has none
};

inline constexpr std::array<TDayWord, 19> kDayTable = {{
    {"当日", ""},       {"日曜", "00"},     {"月曜", "01"},     {"火曜", "02"},     {"水曜", "03"},
    {"木曜", "04"},     {"金曜", "05"},     {"土曜", "06"},     {"月～木", "20"},   {"月～金", "21"},
    {"月～土", "22"},   {"毎週日曜", "10"}, {"毎週月曜", "11"}, {"毎週火曜", "12"}, {"毎週水曜", "13"},
    {"毎週木曜", "14"}, {"毎週金曜", "15"}, {"毎週土曜", "16"}, {"毎日", ""},
}};

// The words alone, in the same order.
inline constexpr std::array<std::string_view, kDayTable.size()> kDayWords = [] {
  std::array<std::string_view, kDayTable.size()> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = kDayTable[i].Word;
  return words;
}();

// Places in the table that the reading of a reply names.
inline constexpr std::size_t kSameDay = 0;       // 当日
inline constexpr std::size_t kSunday = 1;        // 日曜; Monday to Saturday follow
inline constexpr std::size_t kMondayToThursday = 8;
inline constexpr std::size_t kEveryDay = 18;     // 毎日

}  // namespace zecon
