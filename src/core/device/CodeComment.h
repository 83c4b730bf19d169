// SPDX-License-Identifier: GPL-3.0-or-later
// Comments of the unit's codes: looked up by code key ("10ROM" for 10*, "05RAM"
// for 05#) in the registry's entry lines and in section "Comment" of the
// settings file, and set there from the device page. Plain functions; the
// form's handlers (CmSetting, CmCodeUp, CmCodeDown, ShowCodeComment), in
// CodeCommentHandlers.cpp, only read their controls and call them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

class ProfileFile;

inline constexpr const char* kCommentSection = "Comment";
// A comment holds at most this many bytes (CP932).
inline constexpr std::size_t kCommentLimit = 40;

// The code key of a code as typed: its first two characters and "ROM" for a
// "*" code, "RAM" for a "#" code ("12*" -> "12ROM"); nullopt for a text that
// is not three characters ending in "*" or "#".
std::optional<std::string> CodeKeyOf(std::string_view code);

// The text a registry line holds for the code: " 10*" for "10ROM", " 05#" for
// "05RAM"; nullopt when the key's characters 3 to 5 are neither "ROM" nor "RAM".
std::optional<std::string> CodeCommentPattern(std::string_view codeKey);

// The registry comment of the code: the first line holding the code's pattern
// whose word before the code is not "None" gives its maker and category and
// that word ("MAKER1 TV2 Power"). Empty when there is none.
std::string RegistryCodeComment(const std::vector<std::string>& lines, std::string_view codeKey);

// The comment set for the code in the settings file, at most kCommentLimit
// bytes (a double-byte character is never cut in half); empty when none.
std::string SettingsCodeComment(const ProfileFile& profile, const std::string& codeKey);

// The text cut to at most `limit` bytes, ending before a lead byte that would
// lose its second byte: a comment as the settings file keeps it.
std::string CutComment(const std::string& text, std::size_t limit = kCommentLimit);

// FirstComment item 0 asks the registry first, item 1 the settings file.
std::string ChooseCodeComment(int firstComment, const std::string& registry, const std::string& settings);

// The settings key for the code typed into CmCode and the kind picked in CmId
// (0 "ROM", 1 "RAM"): "5" and RAM give "05RAM". Key is nullopt and Refusal the
// status-line message when the code or the comment is empty. Throws
// EConvertError when the code is not an integer.
struct TCommentKey {
  std::optional<std::string> Key;
  std::string Refusal;
};
TCommentKey CodeCommentKey(const std::string& code, int kindIndex, const std::string& comment);

// The code one up (delta 1) or one down (delta -1), wrapping within 0 to 99;
// a text that is not a number counts as 0. Throws EConvertError for an empty text.
std::string StepCode(const std::string& code, int delta);

}  // namespace zecon
