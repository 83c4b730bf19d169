// SPDX-License-Identifier: GPL-3.0-or-later
// ReadRegistry and WriteRegistry: the registry file in and out of the form.
#include <cerrno>
#include <chrono>
#include <memory>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "form/shell/TZeControll.h"
#include "core/files/WholeFile.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/RegistryGuard.h"
#include "core/registry/SignalRegistry.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

std::string FoldAsciiCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The makers a load adds to one maker list, found through an index of the
// names it holds (compared as AddMaker compares, ignoring ASCII case) and
// put into the list in one go, where it sorts them once: a file of thousands
// of makers loads in linear time.
class NewMakers {
 public:
  explicit NewMakers(TItemList& list) : list_(list) {
    for (const std::string& item : list.Items()) known_.insert(FoldAsciiCase(item));
  }
  void Add(const std::string& maker) {
    // The lines of one maker stand together in a sorted file: the name of the
    // line before is known already, and most lines need no look-up.
    if (maker == last_) return;
    last_ = maker;
    if (known_.insert(FoldAsciiCase(maker)).second) added_.push_back(maker);
  }
  // Stable sort: the same list as adding the makers one by one in file order.
  void Commit() {
    if (added_.empty()) return;
    std::vector<std::string> items = list_.Items();
    items.insert(items.end(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    list_.SetItems(std::move(items));
  }

 private:
  TItemList& list_;
  std::unordered_set<std::string> known_;
  std::vector<std::string> added_;
  std::string last_;
};

}  // namespace

void TZeControll::ReadRegistry(const std::string& fileName) {
  ClearRegistry();
  if (NamesNoFile(fileName) || fileName.find('\0') != std::string::npos)
    throw EInOutError(InOutErrorText(Cp932(TMessage::CannotOpenFile), fileName, ENOENT));
  // Taken before the read: a change in between makes Save ask, never slip by.
  StampedFileName = fileName;
  RegistryFileStamp = FileStampOf(fileName);
  // Read whole before any line is taken: a device, a pipe or a file larger
  // than any registry is refused here (EFileReadError).
  const std::string bytes = ReadWholeFile(fileName, kRegistryFileLimit);

  // The lines and makers are collected and given to the sorted lists at the
  // end, sorted once; also when the load fails, so that what was read stays.
  std::vector<std::string> lines;
  NewMakers makers(DataPage.MakerBox), tvMakers(OperationPage.ComboTv), vtrMakers(OperationPage.ComboVtr), userMakers(OperationPage.ComboExt);
  auto commit = [&] {
    DataPage.ListBox.SetItems(std::move(lines));
    for (NewMakers* list : {&makers, &tvMakers, &vtrMakers, &userMakers}) list->Commit();
  };

  RegistryLineReader reader([&](const RegistryWords& w) {
    // Before the kind is looked at: a line skipped below still lists its maker.
    if (ButtonNumber(w[2]) != kSaveOnlyNumber) {
      const std::string maker = Cut(w[0]);
      makers.Add(maker);
      const std::string category = Cut(w[1]);
      if (TComboBox* list = MakerListOf(category)) {
        (list == &OperationPage.ComboTv ? tvMakers : list == &OperationPage.ComboVtr ? vtrMakers : userMakers).Add(maker);
      }
    }
    bool tableFull = false;
    std::optional<std::string> entry = LoadedEntryLine(w, Signals, tableFull);
    if (tableFull) {
      Plat.MessageBox(Sjis("登録数オーバーしています"), Sjis("エラー"), TMsgButtons::Ok);
      return;
    }
    if (entry) lines.push_back(std::move(*entry));
  });

  try {
    reader.Feed(bytes);
    reader.Finish();
  } catch (...) {
    commit();
    throw;
  }
  commit();

  DataPage.RefreshTotal();
  OperationPage.SetUserCaptions();
}

namespace {

void CheckSavable(const std::string& fileName) {
  // A name beginning with "*" is the pattern of the dialogs, not a file.
  if (!fileName.empty() && NamesNoFile(fileName))
    throw EInOutError(InOutErrorText(Sjis("ワイルドカードを含む名前には保存できません"), fileName));
}

// What the status line says while a save waits for another writer.
std::string SaveWaitText() { return Sjis("ほかのプログラムの書き込みが終わるのを待っています"); }

// The ticks of 100 ms that a save waits for another writer at most.
constexpr int kSaveWaitTicks = static_cast<int>(kRegistryLockWait / std::chrono::milliseconds(100));

}  // namespace

void TZeControll::WriteRegistry(const std::string& fileName) {
  CheckSavable(fileName);
  const std::unique_ptr<RegistryLock> lock = RegistryLock::TryTake(fileName);
  if (!lock) throw EInOutError(RegistryBusyText(fileName));
  WriteLockedRegistry(fileName);
}

void TZeControll::WriteLockedRegistry(const std::string& fileName) {
  ReplaceFileContents(fileName, BuildRegistryFile(DataPage.ListBox.Items(), Signals));
  // Under the lock, so that this is the stamp of what was just written.
  StampedFileName = fileName;
  RegistryFileStamp = FileStampOf(fileName);
}

TZeControll::TSaveResult TZeControll::SaveRegistry(const std::string& fileName) {
  CheckSavable(fileName);
  // The outside change the user chose to write over; one made while the
  // question was open is asked about again.
  std::optional<TFileStamp> overwritable;
  for (;;) {
    std::optional<TFileStamp> onDisk;
    {
      // Never waited for here: the window's wait is SaveWhenFree's, on its tick.
      const std::unique_ptr<RegistryLock> lock = RegistryLock::TryTake(fileName);
      if (!lock) return TSaveResult::Busy;
      onDisk = FileStampOf(fileName);
      // A file that is gone holds nothing to lose; another file than the one
      // read or written is the save dialog's to ask about.
      const bool changed = fileName == StampedFileName && onDisk && onDisk != RegistryFileStamp;
      if (!changed || onDisk == overwritable) {
        WriteLockedRegistry(fileName);
        RegistryModified = 0;
        // The window's file heads the recent ones; a file saved at exit is not the window's.
        if (fileName == OpenFileName) RecentFiles = WithRecentFile(std::move(RecentFiles), fileName);
        return TSaveResult::Written;
      }
    }
    // Asked without the lock: the other program may go on writing meanwhile.
    const TMsgAnswer answer = Plat.MessageBox(
        Sjis("このファイルは、このウィンドウで読み込むか保存した後に、ほかのプログラムによって変更されています。\n\n"
             "はい: このウィンドウの内容で上書きします（ほかのプログラムによる変更は失われます）\n"
             "いいえ: ファイルを読み直します（このウィンドウでの変更は失われます）\n"
             "キャンセル: 保存しません"),
        Sjis("保存"), TMsgButtons::YesNoCancel);
    if (answer == TMsgAnswer::Yes) {
      overwritable = onDisk;
      continue;
    }
    if (answer == TMsgAnswer::No) {
      ReadRegistry(fileName);
      RegistryModified = 0;
      return TSaveResult::Reloaded;
    }
    return TSaveResult::Cancelled;
  }
}

void TZeControll::SaveWhenFree(const std::string& fileName) {
  EndSaveWait();
  if (SaveRegistry(fileName) != TSaveResult::Busy) return;
  saveWait_ = TSaveWait{fileName, kSaveWaitTicks};
  Timer.SetEnabled(true);
  WriteStatus(SaveWaitText());
}

void TZeControll::RetryWaitingSave() {
  if (Ending != TEnding::Running) {
    EndSaveWait();
    return;
  }
  TSaveWait wait = *saveWait_;
  // Ended before the try: a question the save asks lets the tick run again.
  EndSaveWait();
  if (SaveRegistry(wait.FileName) != TSaveResult::Busy) return;
  if (--wait.TicksLeft <= 0) throw EInOutError(RegistryBusyText(wait.FileName));
  saveWait_ = std::move(wait);
  Timer.SetEnabled(true);
  WriteStatus(SaveWaitText());
}

void TZeControll::EndSaveWait() {
  if (!saveWait_) return;
  saveWait_.reset();
  Timer.SetEnabled(Engine.SessionBusy());
  if (MsgOut.Caption() == SaveWaitText()) WriteStatus({});
}

}  // namespace zecon
