// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the five serial ports the program knows, "COM1" to "COM5":
// the one reading of such a name, for the settings, the port resolver and the
// command line's --port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zecon {

inline constexpr int kComPortCount = 5;

// 0 for "COM1" .. 4 for "COM5"; nullopt for any other text ("com1", "COM6", "COM01").
std::optional<int> ComPortIndex(std::string_view name);
// "COM1" for 0 .. "COM5" for 4.
std::string ComPortName(int index);

}  // namespace zecon
