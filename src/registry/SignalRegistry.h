// The signal registry: entry lines in the sorted ListBox, the signal data
// table behind the DATA entries, and the maker lists. The form's registry
// members (ClearRegistry, AddMaker, StoreSignalText, SetUserCaptions, UserChange,
// RefreshTotal) live in SignalRegistry.cpp; these are the helpers they share.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// The text with every space (byte 32) replaced by "_"; all other bytes, those
// of double-byte characters included, unchanged.
std::string SpacesToUnderscores(std::string_view text);

// The button key: maker, category and number, each followed by one space. The
// trailing space keeps button 1 from matching the lines of buttons 10 to 15.
std::string ButtonKey(std::string_view maker, std::string_view category, int number);

// The order of the registry's lines: byte order (strcmp), so that the lines of
// one button key stand together and CODE before DATA; but lines whose first
// five words are equal go by their sixth word as a number (slot 9 before slot
// 10), so that a button's DATA entries keep their order when a save and a
// reload number their slots anew. Sixth words that are not numbers come after
// the numbers, in byte order.
bool RegistryLineLess(const std::string& a, const std::string& b);

// The captions of the user buttons Ext1 to Ext6 for the user maker, into
// `captions` (empty at the start): each the comment (word 5) of the first USER
// line of the maker and the button's number in `lines`' order, left empty when
// there is none. A line that is not six words ends the search; a USER line of
// the maker whose number is no number throws EConvertError, with the captions
// of the lines before it filled in.
void FillUserCaptions(const std::vector<std::string>& lines, std::string_view userMaker,
                      std::array<std::string, 6>& captions);

// Word 4 of an entry line: the kind.
inline constexpr std::string_view kCode = "CODE";
inline constexpr std::string_view kData = "DATA";

}  // namespace zecon
