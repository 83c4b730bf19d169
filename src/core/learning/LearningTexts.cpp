// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/learning/LearningTexts.h"

#include "core/link/Commands.h"

namespace zecon {

// Joins fixed command pieces with a signal or memory number into the bytes for the unit; only
// MemoryNumberText checks its input, so typed numbers go through it before TransferText.
std::string LearnCommand() { return std::string(command::kLearn); }

std::string ReceiveCommand() { return std::string(command::kReadLearned); }

std::string SignalSendText(std::string_view signal) {
  std::string text;
  text.reserve(command::kSendPrefix.size() + signal.size() + command::kSendSuffix.size());
  text.append(command::kSendPrefix).append(signal).append(command::kSendSuffix);
  return text;
}

std::optional<std::string> MemoryNumberText(std::string_view typed) {
  if (typed.empty() || typed.size() > 2) return std::nullopt;
  // A plain range test, so bytes of multibyte digits fail too, whatever the locale.
  for (char c : typed)
    if (c < '0' || c > '9') return std::nullopt;
  if (typed.size() == 1) return "0" + std::string(typed);
  return std::string(typed);
}

// Number and signal join without a separator: an unpadded "7" with signal "12" would give the same
// text as "71" with "2".
std::string TransferText(std::string_view memoryNumber, std::string_view signal) {
  std::string text;
  text.reserve(command::kUploadPrefix.size() + memoryNumber.size() + signal.size());
  text.append(command::kUploadPrefix).append(memoryNumber).append(signal);
  return text;
}

}  // namespace zecon
