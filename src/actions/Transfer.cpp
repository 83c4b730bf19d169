// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Transfer.h"

#include "core/learning/LearningTexts.h"
#include "core/link/Commands.h"
#include "core/link/SessionEngine.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/remote/ButtonEntry.h"

namespace zecon {

// Prepares the transfer of a signal into a memory of the unit. EntrySignalOf can fetch the signal
// from a button's entry, and TransferSignal checks the memory number, builds the text and refuses
// one that is too long.
TTransfer TransferSignal(std::string_view typedMemory, std::string_view signal) {
  TTransfer transfer;
  std::optional<std::string> memory = MemoryNumberText(typedMemory);
  if (!memory) {
    transfer.Refusal = TMessage::NoTransferMemory;
    return transfer;
  }
  std::string text = TransferText(*memory, signal);
  // The whole text is measured, memory number included; one that exactly fills the capacity still
  // goes out.
  if (text.size() > decltype(SessionEngine::SendText)::kCapacity) {
    transfer.Refusal = TMessage::SendTextTooLong;
    return transfer;
  }
  transfer.Memory = std::move(*memory);
  transfer.Request = {script::kTransfer, std::nullopt, std::move(text), std::nullopt};
  return transfer;
}

TEntrySignal EntrySignalOf(const std::vector<std::string>& lines, const SignalTable& signals,
                           std::string_view buttonKey) {
  TEntrySignal found;
  const std::optional<std::size_t> entry = FindButtonEntry(lines, buttonKey, true);
  if (!entry) {
    found.Refusal = TMessage::NoSendData;
    return found;
  }
  const EntryLine line(lines[*entry]);
  // DATA is only preferred in the search, so the entry found may be of another kind; the slot is
  // read only once the line is known to be DATA with a payload.
  if (!line.IsData() || !line.HasPayload()) {
    found.Refusal = TMessage::NoTransferData;
    return found;
  }
  found.Signal = signals.Text(line.Slot());
  return found;
}

}  // namespace zecon
