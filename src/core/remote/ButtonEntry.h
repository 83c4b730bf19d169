// SPDX-License-Identifier: GPL-3.0-or-later
// Which registry entry a press of a numbered button sends, and what goes to
// the unit for it. Plain functions over the entry lines, so that the command
// line's "send" finds and sends exactly what the window's press does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

class SignalTable;

// The index of the line a press sends: the first line of the button key, or
// the line right after it when that one has the same key and `dataFirst`
// (FirstSend "DATA") asks for the second. nullopt when no line has the key.
std::optional<std::size_t> FindButtonEntry(const std::vector<std::string>& lines, std::string_view buttonKey,
                                           bool dataFirst);

// What an entry line sends. A CODE entry: its code as the command text with the
// script "QCQ"; a DATA entry: the send text of its slot's signal with "QDQ".
struct TButtonSend {
  std::string_view Script;  // empty: nothing to send (Refusal says why, or the kind is neither)
  std::string Text;         // the command text (CODE) or the send text (DATA)
  bool IsCode = false;
  std::string Refusal;      // CP932
};
TButtonSend ButtonSendOf(std::string_view line, const SignalTable& signals, std::size_t sendCapacity);

}  // namespace zecon
