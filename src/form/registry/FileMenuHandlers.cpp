// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu: New, Open, Save and Save As of the registry file.
#include <filesystem>
#include <system_error>

#include "form/shell/TZeControll.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/RegistryGuard.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

std::string FileFilter() { return Cp932(TMessage::TextFileFilter); }

// The current name is kept in a field of kFileNameLimit bytes. A longer name
// would have to be cut into the name of some other file, which a later Save
// would then write, so such a name is refused before anything changes.
void CheckRememberable(const std::string& fileName) {
  if (fileName.size() > kFileNameLimit)
    throw EInOutError(InOutErrorText(Sjis("ファイル名が長すぎます（79バイトまで）"), fileName));
}

}  // namespace

void TZeControll::KN1Click() {
  if (Plat.MessageBox(Sjis("今のデータを全て初期化してもかまいませんか？"), Sjis("新規"),
                      TMsgButtons::OkCancel) != TMsgAnswer::Ok)
    return;
  // A press in either mode would act on what New has just cleared: an entry
  // without a maker or signal, or a timer step for a button no longer there.
  EndPressModes();
  ClearRegistry();
  DataPage.SettingData.SetCaption(Cp932(TMessage::NoDataCaption));
  DataPage.SettingCode.SetText({});
  DataPage.Comment.SetText({});
  DataPage.MakerBox.SetText({});
  OperationPage.ComboTv.SetText({});
  OperationPage.ComboVtr.SetText({});
  OperationPage.ComboExt.SetText({});
  DataPage.RefreshTotal();
  OperationPage.SetUserCaptions();
}

void TZeControll::KO1Click() {
  auto name = Plat.OpenFileDialog({OpenFileName, FileFilter(), {}});
  if (!name) return;
  OpenNamedFile(*name);
}

// Another file is about to replace the registry: changes not yet saved are
// saved first, given up, or the open is not made, as the user answers. The
// save is the exit's: to a file the user names, and a failed one stops the
// open, so that nothing typed is lost without a question.
bool TZeControll::SaveChangesBeforeReplacing() {
  if (!RegistryModified) return true;
  const TMsgAnswer answer = Plat.MessageBox(Cp932(TMessage::SaveChangesQuestion),
                                            Cp932(TMessage::SaveConfirmCaption), TMsgButtons::YesNoCancel);
  if (answer == TMsgAnswer::No) return true;
  if (answer != TMsgAnswer::Yes) return false;
  const std::optional<std::string> name = Plat.SaveFileDialog({"*.txt", FileFilter(), {}});
  if (!name) return false;
  const TSaveResult result = SaveRegistry(*name);
  // Another writer holds the file: said as the exit says it, and nothing opened.
  if (result == TSaveResult::Busy) throw EInOutError(RegistryBusyText(*name));
  return result != TSaveResult::Cancelled;
}

void TZeControll::OpenNamedFile(const std::string& fileName) {
  CheckRememberable(fileName);
  if (!SaveChangesBeforeReplacing()) return;
  // The name is kept even when the load then fails, as the dialog keeps it.
  OpenFileName = fileName;
  // As for New: the modes were begun on the registry that is now replaced.
  EndPressModes();
  ReadRegistry(OpenFileName);
  RecentFiles = WithRecentFile(std::move(RecentFiles), OpenFileName);
}

void TZeControll::OpenRecentFile(std::size_t index) {
  if (index >= RecentFiles.size()) return;
  const std::string fileName = RecentFiles[index];
  try {
    OpenNamedFile(fileName);
  } catch (const EInOutError&) {
    // One that is there but could not be read stays, for another try.
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec) && !ec)
      std::erase(RecentFiles, fileName);
    throw;
  }
}

void TZeControll::KS1Click() { SaveWhenFree(OpenFileName); }

void TZeControll::KA1Click() {
  auto name = Plat.SaveFileDialog({"*.txt", FileFilter(), {}});
  if (!name) return;
  CheckRememberable(*name);
  OpenFileName = *name;
  SaveWhenFree(OpenFileName);
}

}  // namespace zecon
