// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program when no one can be asked (the registry kept as a
// recovery copy), and the offer of such copies at the next start.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "form/shell/TZeControll.h"
#include "core/files/RecoveryCopies.h"
#include "core/files/SafeFile.h"
#include "core/registry/RegistryFile.h"
#include "core/settings/ProfileFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

// The caption of every box of the offer.
constexpr char kCaption[] = "復元";
constexpr char kFileLabel[] = "ファイル: ";
constexpr char kKeptAtLabel[] = "控えた日時: ";

std::string FileNameText(const std::string& fileName) {
  return NamesNoFile(fileName) ? Sjis("（名前なし）") : Sjis(fileName);
}

std::string TimeText(std::time_t time) {
  std::tm local{};
  char text[32] = "";
  if (::localtime_r(&time, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// What the three answers do, the same for both kinds of copy.
std::string AnswersText(const char* yesUtf8) {
  return Sjis(std::string("「はい」で") + yesUtf8 +
              "、「いいえ」で控えを破棄し、「キャンセル」で次の起動まで控えを残します。");
}

// Asks about a copy: true for Yes (use it); No discards it, Cancel (or a
// box closed) keeps it for a later start.
bool CopyIsWanted(Platform& platform, const TRecoveryEntry& entry, const std::string& text) {
  const TMsgAnswer answer = platform.MessageBox(text, Sjis(kCaption), TMsgButtons::YesNoCancel);
  if (answer == TMsgAnswer::No) DropRecoveryCopy(entry);
  return answer == TMsgAnswer::Yes;
}

// A private file in the recovery folder with `bytes`, for ReadRegistry,
// which reads files; removed by the caller.
std::string PrivateFileWith(const std::string& bytes) {
  std::string path = RecoveryFolder() + "/loading-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw EInOutError(InOutErrorText(Cp932(TMessage::CannotWriteFile), path, errno));
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      throw EInOutError(InOutErrorText(Cp932(TMessage::CannotWriteFile), path, error));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return path;
}

}  // namespace

std::string TZeControll::EndWithoutQuestion() {
  if (Ending == TEnding::Ended) return {};
  // An end told while PutParam asks its question: PutParam wrote the settings.
  const bool settingsWritten = Ending == TEnding::Closing;
  Ending = TEnding::Ended;
  // Each failure says what was not kept, then why.
  std::string failures;
  auto note = [&failures](const char* notKeptUtf8, const char* why) {
    if (!failures.empty()) failures += '\n';
    failures += Sjis(notKeptUtf8) + "\n" + why;
  };
  constexpr char kSettingsNotKept[] = "設定を保存できませんでした。";
  constexpr char kEditsNotKept[] = "保存されていない登録データの変更を残せませんでした。その変更は失われます。";
  if (!settingsWritten) {
    try {
      WriteParams();
    } catch (const EInOutError& e) {
      note(kSettingsNotKept, e.what());
    }
  }
  Engine.CloseAtExit();
  if (RegistryModified) {
    // Kept, not dropped: the next start offers it back.
    try {
      RecoveryCopy::Keep(TRecoveryKind::Unsaved, OpenFileName, BuildRegistryFile(DataPage.ListBox.Items(), Signals));
    } catch (const EInOutError& e) {
      note(kEditsNotKept, e.what());
    } catch (const EConvertError& e) {
      note(kEditsNotKept, e.what());
    }
  }
  // The signal texts are freed with the form. They are not freed here: this
  // may run while a handler that uses them waits in a dialog.
  return failures;
}

void TZeControll::OfferRecoveryCopies() {
  // Copies a killed program left half-written are of no use; what they
  // were is said, as an unsaved one's changes are lost with it.
  for (const TRecoveryEntry& entry : RemoveUnfinishedRecoveryCopies()) {
    const char* what =
        entry.Kind == TRecoveryKind::Unsaved
            ? "保存されないまま終了した登録データの控えは、書き込みの途中で終わっていたため削除しました。その変更は残っていません。"
            : "書き換える前の内容の控えが、書き込みの途中で終わっていたため削除しました。書き換えは始まっていなかったため、ファイルはそのままです。";
    Plat.MessageBox(Sjis(what) + "\n" + Sjis(kFileLabel) + FileNameText(entry.FileName) + "\n" + Sjis(kKeptAtLabel) +
                        TimeText(entry.Time),
                    Sjis(kCaption), TMsgButtons::Ok);
  }
  bool loadedOne = false;
  for (const TRecoveryEntry& entry : PendingRecoveryCopies()) {
    if (entry.Kind == TRecoveryKind::Unsaved) {
      OfferUnsavedCopy(entry, loadedOne);
    } else {
      OfferRewriteCopy(entry);
    }
  }
}

void TZeControll::OfferUnsavedCopy(const TRecoveryEntry& entry, bool& loadedOne) {
  // One registry at a time: a second copy would replace the first one's
  // entries before they are saved, so it waits for a later start.
  if (loadedOne) return;
  const std::string text = Sjis("保存されないまま終了した登録データの控えがあります。\n") +
                           Sjis(kFileLabel) + FileNameText(entry.FileName) + "\n" + Sjis(kKeptAtLabel) +
                           TimeText(entry.Time) + "\n\n" + Sjis("この控えを読み込みますか？\n") +
                           AnswersText("読み込み");
  if (!CopyIsWanted(Plat, entry, text)) return;

  std::string loading;
  try {
    loading = PrivateFileWith(RecoveryCopyContents(entry));
    ReadRegistry(loading);
  } catch (const EInOutError& e) {
    // The copy stays for a later start.
    if (!loading.empty()) ::unlink(loading.c_str());
    Plat.ShowException(e.what());
    return;
  }
  ::unlink(loading.c_str());
  loadedOne = true;
  // The entries belong to their file and are not saved there yet.
  OpenFileName = entry.FileName.size() <= kFileNameLimit && !entry.FileName.empty() ? entry.FileName : "*.txt";
  RegistryModified = 1;
  // What the file held when the copy was kept is not known: a Save over a
  // file that is there asks first, as over one another program changed.
  StampedFileName = OpenFileName;
  RegistryFileStamp.reset();
  DropRecoveryCopy(entry);
}

void TZeControll::OfferRewriteCopy(const TRecoveryEntry& entry) {
  const std::string text = Sjis("ファイルの書き換えが途中で終わっています。\n") + Sjis(kFileLabel) +
                           FileNameText(entry.FileName) + "\n" + Sjis("書き換えを始めた日時: ") +
                           TimeText(entry.Time) + "\n\n" + Sjis("書き換える前の内容に戻しますか？\n") +
                           AnswersText("元に戻し");
  if (!CopyIsWanted(Plat, entry, text)) return;
  try {
    ReplaceFileContents(entry.FileName, RecoveryCopyContents(entry));
  } catch (const EInOutError& e) {
    Plat.ShowException(e.what());
    return;
  }
  DropRecoveryCopy(entry);
  if (entry.FileName == Profile.Path()) {
    ReadSettingsPutBack();
    return;
  }
  // The registry shown came from the torn file: it is read again, unless
  // changes of this run would be lost by that.
  if (entry.FileName == OpenFileName && !RegistryModified) {
    try {
      ReadRegistry(OpenFileName);
    } catch (const EInOutError& e) {
      Plat.ShowException(e.what());
    }
  }
}

}  // namespace zecon
