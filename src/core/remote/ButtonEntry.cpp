// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/remote/ButtonEntry.h"

#include "core/files/Errors.h"
#include "core/learning/LearningTexts.h"
#include "core/link/Commands.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {

std::optional<std::size_t> FindButtonEntry(const std::vector<std::string>& lines, std::string_view buttonKey,
                                           bool dataFirst) {
  std::size_t candidate = 0;
  while (candidate < lines.size() && !StartsWith(lines[candidate], buttonKey)) ++candidate;
  if (candidate == lines.size()) return std::nullopt;
  // CODE lines sort before DATA lines of one key: "DATA" first takes the next one.
  if (dataFirst && candidate + 1 < lines.size() && StartsWith(lines[candidate + 1], buttonKey)) ++candidate;
  return candidate;
}

TButtonSend ButtonSendOf(std::string_view line, const SignalTable& signals, std::size_t sendCapacity) {
  TButtonSend send;
  const EntryLine entry(line);
  if (entry.IsCode()) {
    send.IsCode = true;
    send.Text = entry.Payload();
    send.Script = script::kSendCode;
  } else if (entry.IsData()) {
    std::string_view signal = signals.Text(entry.Slot());
    // A signal from a hand-made file may be longer than the send text holds;
    // cut, it would reach the unit without its closing "99#".
    if (command::kSendPrefix.size() + signal.size() + command::kSendSuffix.size() > sendCapacity) {
      send.Refusal = Sjis("送信データが長すぎます");
      return send;
    }
    send.Text = SignalSendText(signal);
    send.Script = script::kSendData;
  }
  return send;
}

}  // namespace zecon
