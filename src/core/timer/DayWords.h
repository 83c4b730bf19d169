// SPDX-License-Identifier: GPL-3.0-or-later
// The 19 day words of a timer line, in the order of the weekday list.
#pragma once

#include <array>
#include <string_view>

namespace zecon {

// UTF-8; the models hold them converted to CP932.
inline constexpr std::array<std::string_view, 19> kDayWords = {
    "当日", "日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜",
    "月～木", "月～金", "月～土",
    "毎週日曜", "毎週月曜", "毎週火曜", "毎週水曜", "毎週木曜", "毎週金曜", "毎週土曜",
    "毎日"};

}  // namespace zecon
