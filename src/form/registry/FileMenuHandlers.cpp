// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu: New, Open, Save and Save As of the registry file.
#include "form/shell/TZeControll.h"
#include "core/registry/RegistryFile.h"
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
  CheckRememberable(*name);
  // The dialog keeps the chosen name even when the load then fails.
  OpenFileName = *name;
  // As for New: the modes were begun on the registry that is now replaced.
  EndPressModes();
  ReadRegistry(OpenFileName);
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
