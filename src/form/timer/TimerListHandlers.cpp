// SPDX-License-Identifier: GPL-3.0-or-later
// The timer page's list handlers: the easy setting (start, append), deleting
// lines, showing the comment of a clicked line's code, and the list's context
// menu (a timer file saved and loaded, a line changed in place).
#include <filesystem>
#include <system_error>

#include "form/shell/Menu.h"
#include "form/shell/TZeControll.h"
#include "form/pages/TTimerPage.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerFile.h"
#include "core/timer/TimerLine.h"
#include "core/texts/Messages.h"

namespace zecon {

void TTimerPage::EasySetStartClick() {
  if (std::optional<std::string_view> refusal = StartTimeRefusal(TimerTime.Text())) {
    Shell.ErrorOut(std::string(*refusal));
    return;
  }
  ListEasy.Clear();
  Shell.TabbedNotebook1.SetPage(kPageOperation);
  Shell.WriteStatus(Sjis("実行順に操作してタイマーに戻して下さい"));
  Shell.CodeEntryMode = 1;
}

void TTimerPage::EasyAppendClick() {
  if (ListEasy.Count() + ListTimer.Count() > kTimerLineLimit) {
    Shell.ErrorOut(Cp932(TMessage::TimerListFull));
    return;
  }
  ListTimer.SetSorted(false);
  for (const std::string& line : ListEasy.Items()) ListTimer.Add(line);
  ListEasy.Clear();
}

void TTimerPage::TimerDelClick() {
  const int current = ListTimer.ItemIndex();
  if (current < 0 || !ListTimer.Selected(current)) return;
  if (Shell.Plat.MessageBox(Cp932(TMessage::DeleteQuestion), Sjis("削除"), TMsgButtons::OkCancel) != TMsgAnswer::Ok)
    return;
  // From the current line upwards: selected lines below it stay.
  for (int i = current; i >= 0; --i)
    if (ListTimer.Selected(i)) ListTimer.Delete(i);
}

void TTimerPage::TimerInfoDisp() {
  if (ListTimer.ItemIndex() < 0) return;
  const std::string line = ListTimer.Item(ListTimer.ItemIndex());
  ShowLineInEasySetting(line);
  Shell.DevicePage.ShowCodeComment(CodeKeyOfLine(line));
}

// A line's change (TimerLineChangeClick) then starts from what the line
// holds. A line from the unit need not be well formed: what of it is no start
// time or no day word leaves that field as it was.
void TTimerPage::ShowLineInEasySetting(std::string_view line) {
  constexpr std::size_t kTimeLength = 5, kDayStart = 12;
  if (const std::string_view time = line.substr(0, kTimeLength); !StartTimeRefusal(time))
    TimerTime.SetText(std::string(time));
  if (line.size() <= kDayStart) return;
  const std::string_view day = line.substr(kDayStart);
  const std::vector<std::string>& days = ListWeek.Items();
  for (std::size_t i = 0; i < days.size(); ++i)
    if (days[i] == day) ListWeek.SetItemIndex(static_cast<int>(i));
}

void TTimerPage::TimerInfoDisp2() {
  if (ListEasy.ItemIndex() < 0) return;
  Shell.DevicePage.ShowCodeComment(CodeKeyOfLine(ListEasy.Item(ListEasy.ItemIndex())));
}

namespace {

std::string TimerFileFilter() { return Cp932(TMessage::TextFileFilter); }

constexpr char kReplaceCaption[] = "上書き確認";

// The question before a file is replaced that the dialog did not ask about.
std::string ReplaceQuestion(const std::string& fileName) {
  std::string text = Sjis("{} は既に存在します。上書きしますか？");
  text.replace(text.find("{}"), 2, Sjis(std::filesystem::path(fileName).filename().string()));
  return text;
}

}  // namespace

// The file zecon-cli timer get writes, so that either front end reads what
// the other saved. A failed write is an input/output error like a registry's.
void TTimerPage::TimerFileSaveClick() {
  std::optional<std::string> name = Shell.Plat.SaveFileDialog({"*.txt", TimerFileFilter(), {}});
  if (!name) return;
  // A link or anything else standing at a name counts as a file there.
  auto stands = [](const std::string& fileName) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(fileName, error));
  };
  const std::filesystem::path given(*name);
  std::string file = *name;
  // A new name typed without an extension gets the one the dialog's filter
  // shows, as a save dialog's default extension does. A file picked in the
  // dialog keeps its name, whatever it is.
  if (given.has_filename() && !given.has_extension() && !stands(file)) {
    file += ".txt";
    // The dialog asked about replacing the name typed, not this one.
    if (stands(file) &&
        Shell.Plat.MessageBox(ReplaceQuestion(file), Sjis(kReplaceCaption), TMsgButtons::YesNo) != TMsgAnswer::Yes)
      return;
  }
  ReplaceFileContents(file, TimerFileText(ListTimer.Items()));
}

// The list becomes the file's schedule as a whole or not at all: a file with
// one bad line is refused with that line's number, and the list stays.
void TTimerPage::TimerFileLoadClick() {
  std::optional<std::string> name = Shell.Plat.OpenFileDialog({"*.txt", TimerFileFilter(), {}});
  if (!name) return;
  const TTimerFile file = ReadTimerFile(ReadWholeFile(*name, kTimerFileLimit));
  if (file.Refusal) {
    Shell.ErrorOut(TimerFileRefusalText(*file.Refusal));
    return;
  }
  ListTimer.SetSorted(false);
  ListTimer.SetItems(file.Lines);
  // What a file refused before is no longer so.
  Shell.WriteStatus({});
}

// The current line keeps its code and its place in the list; its time and
// day become those of the easy setting, checked as the start of a recording
// checks them.
void TTimerPage::TimerLineChangeClick() {
  const int current = ListTimer.ItemIndex();
  if (current < 0) return;
  if (std::optional<std::string_view> refusal = StartTimeRefusal(TimerTime.Text())) {
    Shell.ErrorOut(std::string(*refusal));
    return;
  }
  const int day = ListWeek.ItemIndex();
  if (day < 0) return;
  ListTimer.SetItem(current, TimerLine(TimerTime.Text(), CodeKeyOfLine(ListTimer.Item(current)), ListWeek.Item(day)));
}

bool TTimerPage::ListMenuItemEnabled(const TMenuItem& item) const {
  if (item.OnClick == TMenuHandler(&TTimerPage::TimerLineChangeClick)) return ListTimer.Count() > 0;
  return true;
}

}  // namespace zecon
