// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Press.h"

#include "core/learning/LearningTexts.h"
#include "core/link/Commands.h"
#include "core/link/SessionEngine.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/remote/ButtonEntry.h"

namespace zecon {

// Finds the entry a button sends and builds its exchange. PressEntry looks up the line by its key,
// hands it to EntrySend and takes over the outcome; EntrySend passes a code to CodeSend or wraps
// the slot's signal for a data entry.
TPressSend EntrySend(std::string_view line, const SignalTable& signals) {
  TPressSend send;
  const EntryLine entry(line);
  if (entry.IsCode()) {
    send.IsCode = true;
    send.Request = CodeSend(entry.Payload());
  } else if (entry.IsData()) {
    // The prefix and suffix count towards the limit: with "U99" and "99#" around it, a signal has
    // to be at least six bytes shorter than the send text's capacity.
    std::string_view signal = signals.Text(entry.Slot());
    // Cut, it would reach the unit without its closing "99#".
    if (command::kSendPrefix.size() + signal.size() + command::kSendSuffix.size() >
        decltype(SessionEngine::SendText)::kCapacity) {
      send.Refusal = TMessage::SendTextTooLong;
      return send;
    }
    send.Request.Script = script::kSendData;
    send.Request.SendText = SignalSendText(signal);
  }
  return send;
}

TPress PressEntry(const std::vector<std::string>& lines, const SignalTable& signals, std::string_view buttonKey,
                  bool dataFirst) {
  TPress press;
  const std::optional<std::size_t> entry = FindButtonEntry(lines, buttonKey, dataFirst);
  if (!entry) {
    press.Refusal = TMessage::NoSendData;
    return press;
  }
  press.Entry = *entry;
  TPressSend send = EntrySend(lines[*entry], signals);
  press.Request = std::move(send.Request);
  press.IsCode = send.IsCode;
  press.Refusal = send.Refusal;
  // EntrySend leaves Refusal unset for a line that is neither code nor data, so the empty Script
  // is turned into a refusal here; one already set, such as SendTextTooLong, is kept.
  if (!press.Refusal && press.Request.Script.empty()) press.Refusal = TMessage::NoSendData;
  return press;
}

TSessionRequest CodeSend(std::string_view code) {
  return {script::kSendCode, std::string(code), std::nullopt, std::nullopt};
}

}  // namespace zecon
