// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer of a signal into a numbered memory of the unit: the window's
// 転送 (the working signal) and zecon-cli transfer (a signal text or a
// button's DATA entry) make the same exchange and refuse alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/SessionRequest.h"
#include "core/texts/Messages.h"

namespace zecon {

class SignalTable;

// `typedMemory` as typed (one or two digits, MemoryNumberText), else
// NoTransferMemory; "U", the memory and the signal as the send text with
// "QDQE", else SendTextTooLong when the send text cannot hold it. The
// window's working signal always fits (it holds less than the send text);
// a signal of a hand-made registry or of the command line may not.
struct TTransfer {
  TSessionRequest Request;
  std::string Memory;  // the two digits sent
  std::optional<TMessage> Refusal;
};
TTransfer TransferSignal(std::string_view typedMemory, std::string_view signal);

// The signal of the DATA entry of a button (ButtonKey), found as a press with
// FirstSend "DATA" finds it: NoSendData when the button has no entry,
// NoTransferData when that entry holds no signal.
struct TEntrySignal {
  std::string Signal;
  std::optional<TMessage> Refusal;
};
TEntrySignal EntrySignalOf(const std::vector<std::string>& lines, const SignalTable& signals,
                           std::string_view buttonKey);

}  // namespace zecon
