// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/ComPort.h"

namespace zecon {

// Converts between port names and zero-based indexes: "COM3" gives '3' - '1' = 2, while "COM0"
// gives -1 and is refused.
std::optional<int> ComPortIndex(std::string_view name) {
  if (name.size() != 4 || name.substr(0, 3) != "COM") return std::nullopt;
  const int index = name[3] - '1';
  if (index < 0 || index >= kComPortCount) return std::nullopt;
  return index;
}

std::string ComPortName(int index) { return "COM" + std::to_string(index + 1); }

}  // namespace zecon
