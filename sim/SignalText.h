// SPDX-License-Identifier: GPL-3.0-or-later
// The signal text of a learned infrared signal: upper-case hexadecimal values
// of two digits (1..253) or "FE" and four digits (up to FDFF), ended by "FF"
// or by the end of the text. The unit keeps such texts in its memories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zecon::sim {

// Empty when `text` is a well-formed signal text, else why it is not. Characters
// after the end mark "FF" must still be hexadecimal digits but are not read.
std::string SignalTextProblem(std::string_view text);

// The same check without the words: for the many callers that only need the verdict.
bool IsSignalText(std::string_view text);

// The signal text of a --learn-file: its bytes without spaces, tabs and line
// ends, so that a signal may be wrapped over lines. Not checked.
std::string LearnFileSignal(std::string_view content);

// The shortest text of the values, ended by "FF". Values must be 1..65023.
std::string EncodeSignal(const std::vector<std::uint16_t>& values);

}  // namespace zecon::sim
