// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/registry/RegistryLoad.h"

#include <algorithm>

#include "core/registry/RegistryFile.h"
#include "core/registry/SignalRegistry.h"

namespace zecon {
namespace {

// True when the entry line of these words, single-spaced, begins with `key`;
// without building the line, which for most lines is not kept.
bool LineBeginsWith(const RegistryWords& words, std::string_view key) {
  for (const std::string& word : words) {
    if (key.size() <= word.size()) return word.compare(0, key.size(), key) == 0;
    if (key.compare(0, word.size(), word) != 0) return false;
    key.remove_prefix(word.size());
    if (key.front() != ' ') return false;
    key.remove_prefix(1);
    if (key.empty()) return true;
  }
  return false;
}

}  // namespace

TLoadedRegistry LoadRegistryEntries(std::string_view bytes, std::string_view onlyKey) {
  TLoadedRegistry loaded;
  // A DATA line of another button still takes the slot the whole load would
  // give it, so that the kept lines name the same slots; its signal is not
  // copied.
  RegistryWords withoutSignal;
  RegistryLineReader reader([&](const RegistryWords& words) {
    const bool kept = LineBeginsWith(words, onlyKey);
    // Only DATA lines take a slot: a line of another kind that is not kept
    // changes nothing.
    if (!kept && words[3] != kData) return;
    const RegistryWords* taken = &words;
    if (!kept) {
      std::copy_n(words.begin(), 5, withoutSignal.begin());
      withoutSignal[5].clear();
      taken = &withoutSignal;
    }
    bool tableFull = false;
    std::optional<std::string> line = LoadedEntryLine(*taken, loaded.Signals, tableFull);
    if (tableFull) loaded.Incomplete = true;
    if (line && kept) loaded.Lines.push_back(std::move(*line));
  });
  reader.Feed(bytes);
  reader.Finish();
  // Every file the program writes is in this order: one pass finds that, where
  // a sort would compare every line about log2(n) times.
  if (!std::is_sorted(loaded.Lines.begin(), loaded.Lines.end(), RegistryLineLess))
    std::stable_sort(loaded.Lines.begin(), loaded.Lines.end(), RegistryLineLess);
  return loaded;
}

}  // namespace zecon
