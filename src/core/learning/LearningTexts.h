// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the data page sends to the unit: learning, reading the learned
// signal, the test send and the transfer into a numbered memory. Plain
// functions, so that the command line builds the same bytes as the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zecon {

// The command text that puts the unit into learning wait ("L99").
std::string LearnCommand();
// The command text that has the unit send its learned signal ("D199").
std::string ReceiveCommand();

// The send text that has the unit send a signal once, for a test send and for
// a press of a DATA button: the signal into the unit's memory 99, then the
// code that sends that memory ("U99", signal, "99#").
std::string SignalSendText(std::string_view signal);

// The two-character memory number of a transfer from what was typed: one
// digit gets a "0" in front, two digits stay. nullopt for anything else (an
// empty text, a sign, a letter, more than two characters).
std::optional<std::string> MemoryNumberText(std::string_view typed);

// The send text of a transfer into memory `memoryNumber` (two characters):
// "U", the number, the signal. Nothing follows the signal.
std::string TransferText(std::string_view memoryNumber, std::string_view signal);

}  // namespace zecon
