// SPDX-License-Identifier: GPL-3.0-or-later
// Learning a signal and registering it or a code: the two exchanges of a
// learning (the unit waits for a remote's signal, then sends what it learned)
// and the entry line a registration makes. The window's 学習 and 受信, its
// registration by press and save-only, and zecon-cli learn --register come
// here, so that they send the same bytes and refuse alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/learning/Registration.h"
#include "core/link/SessionRequest.h"

namespace zecon {

class SignalTable;

// The unit waits for a remote's signal ("L99").
TSessionRequest LearnRequest();
// The unit sends the signal it learned ("D199"); the engine delivers it to
// the host (SessionHost::AcceptSignal, SignalReceived).
TSessionRequest ReceiveRequest();

// What a registration registers: a learned signal (a DATA entry, its signal
// stored in a free slot) or a typed code (a CODE entry).
struct TNewEntry {
  std::string_view Maker, Category;
  int Number = 0;
  std::string_view Comment;
  bool IsCode = false;
  std::string_view Payload;  // the signal text or the code
};

// The entry line, or why not (TRegistration's Refusal, TableFull when no
// slot was free). A signal takes its slot only when the line is made.
TRegistration RegisterEntry(SignalTable& signals, const TNewEntry& entry);
// What RegisterEntry would refuse for a signal still to be learned, asked
// without storing anything: a front end that learns first refuses before
// the unit is asked.
TRegistration CheckSignalEntry(const SignalTable& signals, const TNewEntry& entry);

// `line` put among `lines` in the registry's order, after the lines it sorts
// with (as a file written back keeps them).
void InsertEntryLine(std::vector<std::string>& lines, const std::string& line);

}  // namespace zecon
