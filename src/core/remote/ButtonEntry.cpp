// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/remote/ButtonEntry.h"

#include "core/text/ByteText.h"

namespace zecon {

std::optional<std::size_t> FindButtonEntry(const std::vector<std::string>& lines, std::string_view buttonKey,
                                           bool dataFirst) {
  std::size_t candidate = 0;
  while (candidate < lines.size() && !StartsWith(lines[candidate], buttonKey)) ++candidate;
  if (candidate == lines.size()) return std::nullopt;
  // CODE lines sort before DATA lines of one key: "DATA" first takes the next one.
  if (dataFirst && candidate + 1 < lines.size() && StartsWith(lines[candidate + 1], buttonKey)) ++candidate;
  return candidate;
}

}  // namespace zecon
