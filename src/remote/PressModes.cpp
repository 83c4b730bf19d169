// The two modes in which a press registers a signal or records a timer step
// instead of sending: RegisterByPress and CodeEntryPress.
#include "app/TZeControll.h"
#include "registry/SignalRegistry.h"
#include "text/ByteText.h"
#include "text/Cp932.h"
#include "timer/TimerLine.h"

namespace zecon {

void TZeControll::RegisterByPress(int number, const std::string& category) {
  // Register-on-press mode cannot be entered yet; this is reached only with its flag on.
}

void TZeControll::CodeEntryPress(int number, const std::string& category, const std::string& maker) {
  // The first CODE line of the button; DATA lines are passed over whatever
  // FirstSend says. An empty maker names no button.
  const std::string key = ButtonKey(maker, category, number);
  const std::string* found = nullptr;
  if (!maker.empty()) {
    for (const std::string& line : ListBox.Items()) {
      if (!StartsWith(line, key)) continue;
      std::vector<std::string_view> words = SplitAtSpaces(line);
      if (words.size() > 3 && words[3] == kCode) {
        found = &line;
        break;
      }
    }
  }
  if (!found) {
    TabbedNotebook1.SetPage(kPageTimer);
    ErrorOut(Sjis("送信データがCODEで設定されていません"));
    return;
  }
  std::vector<std::string_view> words = SplitAtSpaces(*found);
  std::optional<std::string> codeKey = CodeKeyOfCode(words.size() > 5 ? words[5] : std::string_view());
  if (!codeKey) {
    TabbedNotebook1.SetPage(kPageTimer);
    ErrorOut(Sjis("送信データが正しいCODEで設定されていません"));
    return;
  }
  const int day = ListWeek.ItemIndex();
  ListEasy.Add(TimerLine(TimerTime.Text(), *codeKey, day >= 0 ? ListWeek.Item(day) : std::string()));
  WriteStatus(Sjis("次の指示を入力して下さい"));
}

}  // namespace zecon
