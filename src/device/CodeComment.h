// The comments of the unit's codes: the pattern a code key stands for in the
// entry lines, and the comment a registry entry gives a code. The form's
// ShowCodeComment (CodeComment.cpp) puts the chosen comment in the status line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// A space and the code of a code key: " 10*" for "10ROM", " 05#" for "05RAM";
// nullopt when the key ends in neither "ROM" nor "RAM".
std::optional<std::string> CodeCommentPattern(std::string_view codeKey);

// The registry comment of a code: from the first entry line that holds the
// key's pattern and whose word before the pattern is not "None", the line's
// maker and category, a space and that word. Empty when no line gives one.
std::string RegistryCodeComment(const std::vector<std::string>& lines, std::string_view codeKey);

}  // namespace zecon
