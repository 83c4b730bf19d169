// GetParam and PutParam: the environment kept in ZeCon.ini between runs, read
// while the main window is created and written while it is destroyed.
#include <filesystem>
#include <system_error>

#include "app/TZeControll.h"
#include "controls/SafeFile.h"
#include "registry/RegistryFile.h"
#include "settings/ProfileFile.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {
namespace {

bool RegistryFileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

void TZeControll::GetParam() {
  // What saves killed half-way left beside the files this window writes.
  RemoveSaveLeftovers(Profile.Path());
  int port = Profile.GetPrivateProfileInt("Com", "Port", 1);
  if (port < 1 || port > 5) {
    Plat.MessageBox(Sjis("範囲異常です"), Sjis("ポート設定"), TMsgButtons::Ok);
  } else {
    PortNum.SetItemIndex(port - 1);
  }

  struct MakerKey {
    const char* key;
    TComboBox& combo;
  };
  for (MakerKey maker : {MakerKey{"TV", ComboTv}, MakerKey{"VTR", ComboVtr}, MakerKey{"USER", ComboExt}}) {
    std::string text = Profile.GetPrivateProfileString("Maker", maker.key, "");
    if (!text.empty()) maker.combo.SetText(std::move(text));
  }

  // The name is kept in at most kFileNameLimit bytes. A longer one (only a
  // hand-edited file holds one) would be cut into the name of some other
  // file, which would then be loaded and later overwritten by Save, so it
  // counts as no name at all.
  OpenFileName = Profile.GetPrivateProfileString("Com", "File", "*.txt", kFileNameLimit + 2);
  if (OpenFileName.size() > kFileNameLimit) OpenFileName = "*.txt";
  if (!NamesNoFile(OpenFileName)) RemoveSaveLeftovers(OpenFileName);
  if (!NamesNoFile(OpenFileName) && RegistryFileExists(OpenFileName)) {
    // A file that is there but cannot be read is shown, and the start goes
    // on: the settings after it would otherwise keep their initial values
    // and be written back over the stored ones at exit.
    try {
      ReadRegistry(OpenFileName);
    } catch (const EInOutError& e) {
      Plat.ShowException(e.what());
    }
  }

  if (StartsWith(Profile.GetPrivateProfileString("Com", "Sound", "0"), "1")) Sound.SetItemIndex(1);
  if (StartsWith(Profile.GetPrivateProfileString("Com", "FirstSend", "1"), "0")) FirstSend.SetItemIndex(0);
  if (StartsWith(Profile.GetPrivateProfileString("Com", "FirstComment", "0"), "1")) FirstComment.SetItemIndex(1);

  TFont font = Font.Font();
  font.Name = Profile.GetPrivateProfileString("Font", "name", "System");
  Font.SetFont(font);
  // A size that is not an integer abandons the start-up here (the error box
  // shows it); the font keeps the height of the window's design.
  font.Size = StrToInt(Profile.GetPrivateProfileString("Font", "Size", "14"));
  font.Height = 0;
  Font.SetFont(font);

  ListWeek.SetItemIndex(0);
  TabbedNotebook1.SetPage(kPageOperation);
}

void TZeControll::WriteParams() {
  Profile.WriteProfileEntries({
      {"Com", "Port", DecimalText(PortNum.ItemIndex() + 1)},
      {"Maker", "TV", ComboTv.Text()},
      {"Maker", "VTR", ComboVtr.Text()},
      {"Maker", "USER", ComboExt.Text()},
      {"Com", "File", OpenFileName},
      {"Com", "Sound", DecimalText(Sound.ItemIndex())},
      {"Com", "FirstSend", DecimalText(FirstSend.ItemIndex())},
      {"Com", "FirstComment", DecimalText(FirstComment.ItemIndex())},
  });
}

void TZeControll::PutParam() {
  Ending = TEnding::Closing;
  // One write of the file for all eight keys. A failure is shown, and the
  // steps after it still run, so a changed registry can be saved all the same.
  try {
    WriteParams();
  } catch (const EInOutError& e) {
    Plat.ShowException(e.what());
  }

  Engine.CloseAtExit();

  if (RegistryModified) {
    // At exit a failed save would lose the registry for good, so the error is
    // shown here and the question asked again, until it is saved or declined.
    for (;;) {
      if (Plat.MessageBox(Sjis("データが変更されています。保存しますか？"), Sjis("保存確認"),
                          TMsgButtons::YesNo) != TMsgAnswer::Yes)
        break;
      std::optional<std::string> fileName =
          Plat.SaveFileDialog({"*.txt", Sjis("テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*"), {}});
      if (!fileName) break;
      try {
        // Cancelled when the file changed on disk: the question comes again,
        // so that another file can be chosen or the changes given up.
        if (SaveRegistry(*fileName) != TSaveResult::Cancelled) break;
      } catch (const EInOutError& e) {
        Plat.ShowException(e.what());
      }
    }
  }

  Signals.Clear();
  Ending = TEnding::Ended;
}

}  // namespace zecon
