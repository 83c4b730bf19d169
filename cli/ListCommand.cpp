// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli list: the registered buttons as a table or JSON, with the caption
// each has on the window's panel; and the makers for the shell completion.
#include "Runner.h"

#include <array>
#include <map>
#include <set>

#include "TerminalText.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/PanelCaptions.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon::cli {

namespace {

// A button number as a number; a word of a hand-made file that is none stays a text.
json NumberWord(std::string_view word) {
  if (!word.empty() && word.size() <= 9 && word.find_first_not_of("0123456789") == std::string_view::npos)
    return std::stoi(std::string(word));
  return SjisToUtf8(word);
}

}  // namespace

int Runner::List() {
  TRegistry registry;
  LoadRegistry(RegistryPath(), registry, false);
  // The user buttons' captions depend on the maker; each maker's worked out once.
  std::map<std::string, std::array<std::string, 6>> userCaptions;
  json rows = json::array();
  std::string text;
  for (const std::string& line : registry.Lines) {
    // Loaded lines are six words: maker, category, number, kind, comment, payload.
    const EntryLine entry(line);
    const std::string maker(entry.Maker()), category(entry.Category());
    const json number = NumberWord(entry.Number());
    std::string caption;
    if (number.is_number()) {
      const int n = number.get<int>();
      if (category == "USER") {
        auto found = userCaptions.find(maker);
        if (found == userCaptions.end()) {
          found = userCaptions.emplace(maker, std::array<std::string, 6>{}).first;
          FillUserCaptions(registry.Lines, maker, found->second);
        }
        if (n >= 1 && n <= 6) caption = found->second[n - 1];
      } else {
        caption = PanelCaption(category, n);
      }
    }
    const bool isCode = entry.IsCode();
    rows.push_back({{"maker", SjisToUtf8(maker)},
                    {"category", SjisToUtf8(category)},
                    {"number", number},
                    {"kind", SjisToUtf8(entry.Kind())},
                    {"comment", SjisToUtf8(entry.Comment())},
                    {"caption", caption.empty() ? json(nullptr) : json(SjisToUtf8(caption))},
                    {"code", isCode ? json(SjisToUtf8(entry.Payload())) : json(nullptr)}});
    text += ForTerminal(SjisToUtf8(maker)) + "\t" + ForTerminal(SjisToUtf8(category)) + "\t" +
            ForTerminal(SjisToUtf8(entry.Number())) + "\t" + ForTerminal(SjisToUtf8(entry.Kind())) + "\t" +
            ForTerminal(SjisToUtf8(entry.Comment())) + "\t" + ForTerminal(SjisToUtf8(caption)) + "\n";
  }
  if (o_.Json) {
    Print({{"buttons", rows}});
  } else {
    *env_.Out << text;
  }
  return kExitDone;
}

int Runner::CompleteMakers() {
  TRegistry registry;
  LoadRegistry(RegistryPath(), registry, false);
  std::set<std::string> makers;
  for (const std::string& line : registry.Lines) makers.insert(SjisToUtf8(line.substr(0, line.find(' '))));
  for (const std::string& maker : makers) *env_.Out << ForTerminal(maker) << "\n";
  return kExitDone;
}

}  // namespace zecon::cli
