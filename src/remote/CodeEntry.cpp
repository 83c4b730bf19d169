/*
 * Turns a button press into a timer line. The button's first CODE entry is looked up in the
 * registry lines, its code is translated to a key, and TimerLine joins that with the time and day.
 * Otherwise the result holds a refusal text, which CodeEntryPress shows.
 */
#include "remote/CodeEntry.h"

#include "registry/SignalRegistry.h"
#include "text/ByteText.h"
#include "text/Cp932.h"
#include "timer/TimerLine.h"

namespace zecon {

TCodeEntryResult CodeEntryLine(const std::vector<std::string>& registryLines, std::string_view maker,
                               std::string_view category, int number, std::string_view startTime,
                               std::string_view dayWord) {
  const std::string key = ButtonKey(maker, category, number);
  const std::string* found = nullptr;
  if (!maker.empty()) {
    for (const std::string& line : registryLines) {
      if (!StartsWith(line, key)) continue;
      std::vector<std::string_view> words = SplitAtSpaces(line);
      // A DATA line of the same button does not end the search.
      if (words.size() > 3 && words[3] == kCode) {
        found = &line;
        break;
      }
    }
  }
  if (!found) return {std::nullopt, Sjis("送信データがCODEで設定されていません")};
  // Word 6 by position, whatever the words before it hold.
  std::vector<std::string_view> words = SplitAtSpaces(*found);
  // A line of fewer than six words gives an empty code here.
  std::optional<std::string> codeKey = CodeKeyOfCode(words.size() > 5 ? words[5] : std::string_view());
  if (!codeKey) return {std::nullopt, Sjis("送信データが正しいCODEで設定されていません")};
  return {TimerLine(startTime, *codeKey, dayWord), {}};
}

}  // namespace zecon
