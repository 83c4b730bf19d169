// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/EntryList.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/remote/PanelCaptions.h"

namespace zecon {

// Pairs registry lines with the captions of their buttons. ListEntries parses each line and works
// out its number and caption, and CaptionsOfMaker filters that list down to the distinct captions
// of one maker. USER captions come from the maker's own lines through UserCaptionsOf, the others
// from the fixed panel, and ButtonCaption chooses between the two.
std::array<std::string, kUserButtons> UserCaptionsOf(const std::vector<std::string>& lines, std::string_view maker) {
  std::array<std::string, kUserButtons> captions;
  FillUserCaptions(lines, maker, captions, true);
  return captions;
}

std::string ButtonCaption(std::string_view category, int number,
                          const std::array<std::string, kUserButtons>& userCaptions) {
  // Numbers start at 1 and the array at 0, so button 1 reads userCaptions[0]; 0 or a number above
  // kUserButtons gives an empty caption instead of a read outside the array.
  if (category == "USER") return number >= 1 && number <= kUserButtons ? userCaptions[number - 1] : std::string();
  return PanelCaption(category, number);
}

std::vector<TListedEntry> ListEntries(const std::vector<std::string>& lines) {
  // The user buttons' captions depend on the maker; each maker's worked out once.
  std::map<std::string, std::array<std::string, kUserButtons>, std::less<>> userCaptions;
  std::vector<TListedEntry> listed;
  listed.reserve(lines.size());
  for (const std::string& line : lines) {
    TListedEntry entry{line, EntryLine(line), std::nullopt, {}, false};
    entry.Number = ButtonNumber(entry.Words.Number());
    if (entry.Number) {
      const std::string_view category = entry.Words.Category();
      entry.Pressable = PanelHasButton(category, *entry.Number);
      if (category == "USER") {
        // The map's transparent comparison lets a maker be looked up without building a string;
        // the key is copied only when a new maker is added.
        auto found = userCaptions.find(entry.Words.Maker());
        if (found == userCaptions.end())
          found = userCaptions.emplace(std::string(entry.Words.Maker()), UserCaptionsOf(lines, entry.Words.Maker())).first;
        entry.Caption = ButtonCaption(category, *entry.Number, found->second);
      } else {
        entry.Caption = ButtonCaption(category, *entry.Number, {});
      }
    }
    listed.push_back(std::move(entry));
  }
  return listed;
}

std::vector<std::string> CaptionsOfMaker(const std::vector<std::string>& lines, std::string_view maker,
                                         std::string_view group) {
  const std::vector<std::string_view> categories = CategoriesOfGroup(group);
  // A set, so two lines for the same button count once.
  std::set<std::pair<std::string_view, int>> filled;
  for (const TListedEntry& entry : ListEntries(lines)) {
    if (entry.Pressable && entry.Words.Maker() == maker &&
        std::find(categories.begin(), categories.end(), entry.Words.Category()) != categories.end())
      filled.emplace(entry.Words.Category(), *entry.Number);
  }
  const std::array<std::string, kUserButtons> userCaptions = UserCaptionsOf(lines, maker);
  std::vector<std::string> captions;
  for (std::string_view category : categories) {
    // Walking the panels by number, not the lines, makes the order of the captions independent of
    // the order of the lines.
    for (int n = 1; n <= PanelButtonCount(category); ++n) {
      if (!filled.count({category, n})) continue;
      std::string caption = ButtonCaption(category, n, userCaptions);
      // Buttons that share a caption give it once, at the place of the first; a USER button
      // without a comment gives none.
      if (!caption.empty() && std::find(captions.begin(), captions.end(), caption) == captions.end())
        captions.push_back(std::move(caption));
    }
  }
  return captions;
}

}  // namespace zecon
