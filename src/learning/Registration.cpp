/*
 * Builds registry entry lines of six words: maker, category, number, kind, comment and payload.
 * RegistrationLine cleans the words and leaves joining and the length check to NewEntryLine; a
 * registration that fails carries a refusal text instead of a line.
 */
#include "learning/Registration.h"

#include "registry/SignalRegistry.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {

bool CodeFitsEntryLine(std::string_view code) {
  // The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
  // refused. An empty code passes.
  for (char c : code)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  return true;
}

std::optional<std::string> NewEntryLine(std::string_view buttonKey, std::string_view kind,
                                        std::string_view comment, std::string_view payload) {
  std::string line;
  // Two more bytes for the spaces around the comment; the button key brings its own trailing
  // space.
  line.reserve(buttonKey.size() + kind.size() + comment.size() + payload.size() + 2);
  line.append(buttonKey).append(kind).append(" ").append(comment).append(" ").append(payload);
  if (line.size() > kTextLimit) return std::nullopt;
  return line;
}

TRegistration RegistrationLine(std::string_view maker, std::string_view category, int number,
                               std::string_view comment, std::string_view kind, std::string_view payload) {
  TRegistration result;
  // Tested before "None" is filled in below, which would hide the missing comment.
  if (category == "USER" && comment.empty()) {
    result.Refusal = Sjis("ユーザに登録するにはコメントを入力して下さい");
    return result;
  }
  result.Maker = SpacesToUnderscores(maker);
  result.Comment = SpacesToUnderscores(comment);
  if (result.Comment.empty()) result.Comment = "None";
  result.Line = NewEntryLine(ButtonKey(result.Maker, category, number), kind, result.Comment, payload);
  if (!result.Line) result.Refusal = Sjis("メーカー名かコメントが長すぎます");
  return result;
}

const std::string& DataPresentCaption() {
  static const std::string text = Sjis("データ有");
  return text;
}

// Also a state marker: WorkingSignalPlot compares SettingData's caption with this text to tell
// whether there is a signal.
const std::string& NoDataCaption() {
  static const std::string text = Sjis("データ無");
  return text;
}

}  // namespace zecon
