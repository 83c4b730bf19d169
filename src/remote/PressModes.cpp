// The two modes in which a press registers a signal or records a timer step
// instead of sending: RegisterByPress and CodeEntryPress.
#include "app/TZeControll.h"
#include "remote/CodeEntry.h"
#include "text/Cp932.h"

namespace zecon {

void TZeControll::RegisterByPress(int number, const std::string& category) {
  // Register-on-press mode cannot be entered yet; this is reached only with its flag on.
}

void TZeControll::CodeEntryPress(int number, const std::string& category, const std::string& maker) {
  const int day = ListWeek.ItemIndex();
  TCodeEntryResult entry = CodeEntryLine(ListBox.Items(), maker, category, number, TimerTime.Text(),
                                         day >= 0 ? ListWeek.Item(day) : std::string());
  if (!entry.Line) {
    TabbedNotebook1.SetPage(kPageTimer);
    ErrorOut(entry.Refusal);
    return;
  }
  ListEasy.Add(*entry.Line);
  WriteStatus(Sjis("次の指示を入力して下さい"));
}

}  // namespace zecon
