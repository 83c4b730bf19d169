// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/remote/CodeEntry.h"

#include "core/registry/SignalRegistry.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerLine.h"

namespace zecon {

// Makes a timer line from the first CODE entry of a button, or a refusal text when a step fails.
// The entry is found by its key, its payload goes through CodeKeyOfCode, and the result is joined
// with the start time and day.
TCodeEntryResult CodeEntryLine(const std::vector<std::string>& registryLines, std::string_view maker,
                               std::string_view category, int number, std::string_view startTime,
                               std::string_view dayWord) {
  const std::string key = ButtonKey(maker, category, number);
  std::optional<EntryLine> found;
  if (!maker.empty()) {
    for (const std::string& line : registryLines) {
      if (!StartsWith(line, key)) continue;
      if (const EntryLine entry(line); entry.IsCode()) {
        // The copied entry still holds views into registryLines, which stays in place until the
        // return.
        found = entry;
        break;
      }
    }
  }
  if (!found) return {std::nullopt, Sjis("送信データがCODEで設定されていません")};
  std::optional<std::string> codeKey = CodeKeyOfCode(found->Payload());
  if (!codeKey) return {std::nullopt, Sjis("送信データが正しいCODEで設定されていません")};
  return {TimerLine(startTime, *codeKey, dayWord), {}};
}

}  // namespace zecon
