// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli list: the registered buttons as a table or JSON, with the caption
// each has on the window's panel; and the makers for the shell completion.
#include "ListCommand.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "CliContext.h"
#include "TerminalText.h"
#include "actions/EntryList.h"
#include "core/learning/Registration.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/PanelCaptions.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon::cli {

int List(TCliContext& c) {
  TCliContext::TRegistry registry;
  c.LoadRegistry(c.RegistryPath(), registry, false);
  json rows = json::array();
  std::string text;
  for (const TListedEntry& listed : ListEntries(registry.Lines)) {
    // Loaded lines are six words: maker, category, number, kind, comment, payload.
    const EntryLine& entry = listed.Words;
    const std::string maker(entry.Maker()), category(entry.Category());
    // A hand-made number word stays a text.
    const json number = listed.Number ? json(*listed.Number) : json(SjisToUtf8(entry.Number()));
    const std::string& caption = listed.Caption;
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
  if (c.AsJson()) {
    c.Print({{"buttons", rows}});
  } else {
    c.Out() << text;
  }
  return kExitDone;
}

int CompleteMakers(TCliContext& c) {
  TCliContext::TRegistry registry;
  c.LoadRegistry(c.RegistryPath(), registry, false);
  std::set<std::string> makers;
  for (const std::string& line : registry.Lines) makers.insert(SjisToUtf8(line.substr(0, line.find(' '))));
  for (const std::string& maker : makers) c.Out() << ForTerminal(maker) << "\n";
  return kExitDone;
}

int CompleteCaptions(TCliContext& c, const std::string& maker, const std::string& category) {
  // The maker as send finds its buttons: one CP932 cannot hold names none.
  const TEntryText stored = EntryTextFromUtf8(maker, TEntryField::Maker);
  if (!stored.Refusal.empty()) return kExitDone;
  TCliContext::TRegistry registry;
  c.LoadRegistry(c.RegistryPath(), registry, false);
  for (const std::string& caption : CaptionsOfMaker(registry.Lines, SpacesToUnderscores(stored.Text), category)) {
    // A caption with a control character, should a file hold one, is not
    // offered: written out it would name no button, raw it would reach the
    // terminal.
    const std::string text = SjisToUtf8(caption);
    if (ForTerminal(text) == text) c.Out() << text << "\n";
  }
  return kExitDone;
}

}  // namespace zecon::cli
