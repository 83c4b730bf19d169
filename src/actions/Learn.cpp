// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Learn.h"

#include <algorithm>

#include "core/learning/LearningTexts.h"
#include "core/link/Commands.h"
#include "core/registry/SignalRegistry.h"

namespace zecon {

// Builds the two exchanges of a learning and turns a new entry into its registry line.
// RegisterEntry writes a code straight into the line and leaves the table alone, while a signal
// goes through RegisterSignal with the table.
TSessionRequest LearnRequest() { return {script::kLearn, LearnCommand(), std::nullopt, std::nullopt}; }

TSessionRequest ReceiveRequest() { return {script::kReceive, ReceiveCommand(), std::nullopt, std::nullopt}; }

TRegistration RegisterEntry(SignalTable& signals, const TNewEntry& entry) {
  if (entry.IsCode)
    return RegistrationLine(entry.Maker, entry.Category, entry.Number, entry.Comment, kCode, entry.Payload);
  return RegisterSignal(signals, entry.Maker, entry.Category, entry.Number, entry.Comment, entry.Payload);
}

TRegistration CheckSignalEntry(const SignalTable& signals, const TNewEntry& entry) {
  return CheckSignalRegistration(signals, entry.Maker, entry.Category, entry.Number, entry.Comment);
}

void InsertEntryLine(std::vector<std::string>& lines, const std::string& line) {
  // Needs `lines` already sorted by RegistryLineLess; upper_bound then gives the place behind
  // equal lines, where lower_bound would put the new one before them.
  lines.insert(std::upper_bound(lines.begin(), lines.end(), line, RegistryLineLess), line);
}

}  // namespace zecon
