// SPDX-License-Identifier: GPL-3.0-or-later
// A press of a registered button and a code sent: which entry it sends, the
// CODE/DATA choice and the texts of its exchange. The window's press,
// zecon-cli send and the service's press all come here, so that they send
// the same bytes and refuse with the same message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/SessionRequest.h"
#include "core/texts/Messages.h"

namespace zecon {

class SignalTable;

// The exchange of one entry line: a CODE entry its code as the command text
// with "QCQ"; a DATA entry "U99", its slot's signal and "99#" as the send
// text with "QDQ", refused (SendTextTooLong) when that is more than the send
// text holds (a signal of a hand-made file may be). A line of any other kind
// sends nothing: Request.Script is empty, Refusal unset. A DATA payload that
// is no number throws EConvertError.
struct TPressSend {
  TSessionRequest Request;
  bool IsCode = false;
  std::optional<TMessage> Refusal;
};
TPressSend EntrySend(std::string_view line, const SignalTable& signals);

// A press of the button `buttonKey` (ButtonKey): its entry found as the
// window finds it (FirstSend "DATA": `dataFirst`) and its exchange.
// NoSendData when the button has no entry or its entry sends nothing.
struct TPress {
  TSessionRequest Request;
  bool IsCode = false;
  std::size_t Entry = 0;  // the index of the line sent
  std::optional<TMessage> Refusal;
};
TPress PressEntry(const std::vector<std::string>& lines, const SignalTable& signals, std::string_view buttonKey,
                  bool dataFirst);

// A code sent as it is ("12*"): the command text with "QCQ".
TSessionRequest CodeSend(std::string_view code);

}  // namespace zecon
