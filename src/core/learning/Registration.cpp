// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/learning/Registration.h"

#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

// Builds the text line of a registry entry, or a CP932 message saying why it cannot be built.
// RegistrationLine normalises and checks the words, then has NewEntryLine join them. The signal
// functions first run it with a trial slot number, so the table changes only after the texts have
// passed. Callers test Line, which stays empty on every refusal.
bool CodeFitsEntryLine(std::string_view code) {
  for (char c : code)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  return true;
}

std::optional<std::string> NewEntryLine(std::string_view buttonKey, std::string_view kind,
                                        std::string_view comment, std::string_view payload) {
  std::string line;
  // The 2 covers the spaces around the comment; buttonKey already ends in its own space.
  line.reserve(buttonKey.size() + kind.size() + comment.size() + payload.size() + 2);
  line.append(buttonKey).append(kind).append(" ").append(comment).append(" ").append(payload);
  if (line.size() > kTextLimit) return std::nullopt;
  return line;
}

std::string EntryTextRefusal(std::string_view text, TEntryField field) {
  for (char c : text) {
    // Where char is signed, a CP932 lead byte such as 0x83 would be negative and count as a
    // control byte without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      return Sjis(field == TEntryField::Maker ? "メーカー名に制御文字は使えません" : "コメントに制御文字は使えません");
  }
  return {};
}

TEntryText EntryTextFromUtf8(std::string_view utf8, TEntryField field) {
  TEntryText result;
  std::optional<std::string> cp932 = SjisExact(utf8);
  if (!cp932) {
    result.Refusal = Sjis(field == TEntryField::Maker ? "メーカー名にShift-JISで表せない文字があります"
                                                      : "コメントにShift-JISで表せない文字があります");
    return result;
  }
  result.Refusal = EntryTextRefusal(*cp932, field);
  if (result.Refusal.empty()) result.Text = std::move(*cp932);
  return result;
}

TRegistration RegistrationLine(std::string_view maker, std::string_view category, int number,
                               std::string_view comment, std::string_view kind, std::string_view payload) {
  TRegistration result;
  // Must come before the "None" default below, which would otherwise give a USER button that text
  // as its caption.
  if (category == "USER" && comment.empty()) {
    result.Refusal = Cp932(TMessage::UserNeedsComment);
    return result;
  }
  result.Maker = SpacesToUnderscores(maker);
  result.Comment = SpacesToUnderscores(comment);
  // An empty word would leave two spaces in a row, and the line would split into five words
  // instead of six.
  if (result.Comment.empty()) result.Comment = "None";
  if (!IsRegistrableButton(category, number)) {
    result.Refusal = Cp932(TMessage::ButtonNotAllowed);
    return result;
  }
  for (std::string refusal : {EntryTextRefusal(result.Maker, TEntryField::Maker),
                              EntryTextRefusal(result.Comment, TEntryField::Comment)}) {
    if (!refusal.empty()) {
      result.Refusal = std::move(refusal);
      return result;
    }
  }
  // The texts of these messages name the limits.
  static_assert(kEntryMakerLimit == 10 && kEntryCommentLimit == 10);
  // The size counts bytes, so five two-byte characters fill the limit and a sixth is refused.
  if (result.Maker.size() > kEntryMakerLimit) {
    result.Refusal = Cp932(TMessage::MakerTooLong);
    return result;
  }
  if (result.Comment.size() > kEntryCommentLimit) {
    result.Refusal = Sjis("コメントは10バイト迄です");
    return result;
  }
  // The key is built from the normalised maker, since a space left in it would add a word to the
  // line.
  result.Line = NewEntryLine(ButtonKey(result.Maker, category, number), kind, result.Comment, payload);
  if (!result.Line) result.Refusal = Sjis("メーカー名かコメントが長すぎます");
  return result;
}

TRegistration CheckSignalRegistration(const SignalTable& signals, std::string_view maker,
                                      std::string_view category, int number, std::string_view comment) {
  TRegistration probe =
      RegistrationLine(maker, category, number, comment, kData, DecimalText(SignalTable::kSlots - 1));
  // A full table is reported only when the texts themselves pass, so a text refusal comes first.
  if (probe.Line && !signals.HasFreeSlot()) {
    probe.Line.reset();
    probe.Refusal = TableFullMessage();
    probe.TableFull = true;
  }
  return probe;
}

TRegistration RegisterSignal(SignalTable& signals, std::string_view maker, std::string_view category,
                             int number, std::string_view comment, std::string_view signal) {
  TRegistration probe = CheckSignalRegistration(signals, maker, category, number, comment);
  if (!probe.Line) return probe;
  const int slot = signals.Store(signal);
  // Built again because the probe's line names the trial slot, not the one the signal was stored
  // in.
  return RegistrationLine(maker, category, number, comment, kData, DecimalText(slot));
}

}  // namespace zecon
