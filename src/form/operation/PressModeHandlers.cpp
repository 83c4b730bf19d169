// SPDX-License-Identifier: GPL-3.0-or-later
// The two modes in which a press registers a signal or records a timer step
// instead of sending: RegisterByPress and CodeEntryPress.
#include "actions/Learn.h"
#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/CodeEntry.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TZeControll::EndPressModes() {
  // The status line holds the mode's prompt, which would ask for a press
  // that no longer does what it says.
  const bool wasOn = RegisterMode != 0 || CodeEntryMode != 0;
  RegisterMode = 0;
  CodeEntryMode = 0;
  if (wasOn) WriteStatus({});
}

void TZeControll::RegisterByPress(int number, const std::string& category) {
  // What is registered is read from the data page now, not when the mode began.
  TabbedNotebook1.SetPage(kPageData);
  if (category == "USER" && DataPage.Comment.Text().empty()) {
    // The mode stays on; going back to the operation page ends it.
    ErrorOut(Cp932(TMessage::UserNeedsComment));
    return;
  }
  RegisterMode = 0;
  const bool isCode = DataPage.SettingId.ItemIndex() != 0;
  const std::string maker = DataPage.MakerBox.Text(), comment = DataPage.Comment.Text();
  const std::string payload = isCode ? DataPage.SettingCode.Text() : DataPage.WorkingSignal.Str();
  const TRegistration entry = RegisterEntry(Signals, {maker, category, number, comment, isCode, payload});
  DataPage.MakerBox.SetText(entry.Maker);
  DataPage.Comment.SetText(entry.Comment);
  if (!entry.Line) {
    if (entry.TableFull) ShowTableFull();
    else ErrorOut(entry.Refusal);
    return;
  }
  DataPage.ListBox.Add(*entry.Line);
  DataPage.RefreshTotal();
  WriteStatus(Sjis("データを設定しました"));
  AddMaker(DataPage.MakerBox.Text(), category);
  RegistryModified = 1;
  SetUserCaptions();
}

void TZeControll::CodeEntryPress(int number, const std::string& category, const std::string& maker) {
  const int day = TimerPage.ListWeek.ItemIndex();
  TCodeEntryResult entry = CodeEntryLine(DataPage.ListBox.Items(), maker, category, number, TimerPage.TimerTime.Text(),
                                         day >= 0 ? TimerPage.ListWeek.Item(day) : std::string());
  if (!entry.Line) {
    TabbedNotebook1.SetPage(kPageTimer);
    ErrorOut(entry.Refusal);
    return;
  }
  TimerPage.ListEasy.Add(*entry.Line);
  WriteStatus(Sjis("次の指示を入力して下さい"));
}

}  // namespace zecon
