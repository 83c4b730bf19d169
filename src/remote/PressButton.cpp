// PressButton: the one path of every numbered press. In normal operation it
// looks the button up in the registry and has the unit send the entry.
#include "app/TZeControll.h"
#include "learning/LearningTexts.h"
#include "link/Commands.h"
#include "registry/SignalRegistry.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {

void TZeControll::PressButton(int number, const std::string& category, const std::string& maker) {
  if (number == -1) {
    WriteStatus(Sjis("そのボタンは指定出来ません"));
    return;
  }
  if (RegisterMode != 0) {
    RegisterByPress(number, category);
    return;
  }
  if (CodeEntryMode != 0) {
    CodeEntryPress(number, category, maker);
    return;
  }
  if (maker.empty()) {
    ErrorOut(Sjis("メーカーが指定されていません"));
    return;
  }

  const std::string key = ButtonKey(maker, category, number);
  const auto& lines = ListBox.Items();
  std::size_t candidate = 0;
  while (candidate < lines.size() && !StartsWith(lines[candidate], key)) ++candidate;
  if (candidate == lines.size()) {
    ErrorOut(Sjis("送信データが設定されていません"));
    return;
  }
  // CODE lines sort before DATA lines of one key: "DATA" first takes the next one.
  if (candidate + 1 < lines.size() && StartsWith(lines[candidate + 1], key) &&
      FirstSend.ItemIndex() == 0)
    ++candidate;

  if (Engine.SessionBusy()) {
    ErrorOut(BusyMessage());
    return;
  }

  std::vector<std::string_view> words = SplitAtSpaces(lines[candidate]);
  std::string_view kind = words.size() > 3 ? words[3] : std::string_view();
  std::string payload(words.size() > 5 ? words[5] : std::string_view());
  if (kind == kCode) {
    Engine.CommandText.Set(payload);
    Engine.StartSession(script::kSendCode);
  } else if (kind == kData) {
    std::string_view signal = Signals.Text(StrToInt(payload));
    // A signal from a hand-made file may be longer than the send text holds;
    // cut, it would reach the unit without its closing "99#".
    if (command::kSendPrefix.size() + signal.size() + command::kSendSuffix.size() >
        Engine.SendText.kCapacity) {
      ErrorOut(Sjis("送信データが長すぎます"));
      return;
    }
    Engine.SendText.Set(SignalSendText(signal));
    Engine.StartSession(script::kSendData);
  }
}

}  // namespace zecon
