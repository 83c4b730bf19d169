// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's entries as a list with the caption each has on the window's
// panel: what zecon-cli list prints, the buttons the service announces and
// the captions a press by caption looks among. A hand-made line whose number
// word is no button number (`U USER x CODE X 02*`: the window shows it, no
// button sends it) is listed with its number as a text and no caption; it
// names no button, so a press and the service pass it over.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry/SignalRegistry.h"

namespace zecon {

struct TListedEntry {
  std::string_view Line;   // the entry line (CP932), a view into the lines listed
  EntryLine Words;         // its words
  std::optional<int> Number;  // nullopt: a hand-made number word
  std::string Caption;     // CP932; empty: none (a USER button without comment, or no button)
  // A press of the panel can reach the button: the category has that number.
  bool Pressable = false;
};

// Every line, in the lines' order. `lines` must outlive the result.
std::vector<TListedEntry> ListEntries(const std::vector<std::string>& lines);

// The six USER captions of `maker` (CP932): the comments of its first USER
// line of each number; hand-made lines passed over.
std::array<std::string, kUserButtons> UserCaptionsOf(const std::vector<std::string>& lines, std::string_view maker);

// The captions (CP932) of the buttons `maker` has in `group` (a category, or
// TV or VTR: CategoriesOfGroup), as a press by caption takes them: the
// buttons of the panels that a line of the maker fills, each caption once, in
// the panels' order. What the shell completion offers after MAKER CATEGORY.
std::vector<std::string> CaptionsOfMaker(const std::vector<std::string>& lines, std::string_view maker,
                                         std::string_view group);

// The caption of a button (CP932): the panel's for TV1, TV2, VTR1, VTR2, the
// comment for USER (from `userCaptions`); empty for a button the panel lacks.
std::string ButtonCaption(std::string_view category, int number,
                          const std::array<std::string, kUserButtons>& userCaptions);

}  // namespace zecon
