// The signal registry: entry lines in the sorted ListBox, the signal data
// table behind the DATA entries, and the maker lists. The form's registry
// members (ClearRegistry, AddMaker, StoreSignalText, SetUserCaptions, UserChange,
// RefreshTotal) live in SignalRegistry.cpp; these are the helpers they share.
#pragma once

#include <string>
#include <string_view>

namespace zecon {

// The text with every space (byte 32) replaced by "_"; all other bytes, those
// of double-byte characters included, unchanged.
std::string SpacesToUnderscores(std::string_view text);

// The button key: maker, category and number, each followed by one space. The
// trailing space keeps button 1 from matching the lines of buttons 10 to 15.
std::string ButtonKey(std::string_view maker, std::string_view category, int number);

// Word 4 of an entry line: the kind.
inline constexpr std::string_view kCode = "CODE";
inline constexpr std::string_view kData = "DATA";

}  // namespace zecon
