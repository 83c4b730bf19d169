// SPDX-License-Identifier: GPL-3.0-or-later
// The two modes in which a press registers a signal or records a timer step
// instead of sending: RegisterByPress and CodeEntryPress.
#include "actions/Learn.h"
#include "form/pages/TOperationPage.h"
#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/CodeEntry.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TOperationPage::RegisterByPress(int number, const std::string& category) {
  // What is registered is read from the data page now, not when the mode began.
  Shell.TabbedNotebook1.SetPage(kPageData);
  if (category == "USER" && Shell.DataPage.Comment.Text().empty()) {
    // The mode stays on; going back to the operation page ends it.
    Shell.ErrorOut(Cp932(TMessage::UserNeedsComment));
    return;
  }
  Shell.RegisterMode = 0;
  const bool isCode = Shell.DataPage.SettingId.ItemIndex() != 0;
  const std::string maker = Shell.DataPage.MakerBox.Text(), comment = Shell.DataPage.Comment.Text();
  const std::string payload = isCode ? Shell.DataPage.SettingCode.Text() : Shell.DataPage.WorkingSignal.Str();
  const TRegistration entry = RegisterEntry(Shell.Signals, {maker, category, number, comment, isCode, payload});
  Shell.DataPage.MakerBox.SetText(entry.Maker);
  Shell.DataPage.Comment.SetText(entry.Comment);
  if (!entry.Line) {
    if (entry.TableFull) Shell.ShowTableFull();
    else Shell.ErrorOut(entry.Refusal);
    return;
  }
  Shell.DataPage.ListBox.Add(*entry.Line);
  Shell.DataPage.RefreshTotal();
  Shell.WriteStatus(Sjis("データを設定しました"));
  Shell.AddMaker(Shell.DataPage.MakerBox.Text(), category);
  Shell.RegistryModified = 1;
  SetUserCaptions();
}

void TOperationPage::CodeEntryPress(int number, const std::string& category, const std::string& maker) {
  const int day = Shell.TimerPage.ListWeek.ItemIndex();
  TCodeEntryResult entry = CodeEntryLine(Shell.DataPage.ListBox.Items(), maker, category, number, Shell.TimerPage.TimerTime.Text(),
                                         day >= 0 ? Shell.TimerPage.ListWeek.Item(day) : std::string());
  if (!entry.Line) {
    Shell.TabbedNotebook1.SetPage(kPageTimer);
    Shell.ErrorOut(entry.Refusal);
    return;
  }
  Shell.TimerPage.ListEasy.Add(*entry.Line);
  Shell.WriteStatus(Sjis("次の指示を入力して下さい"));
}

}  // namespace zecon
