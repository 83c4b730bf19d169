// SPDX-License-Identifier: GPL-3.0-or-later
// GetParam and PutParam: the environment kept in ZeCon.ini between runs, read
// while the main window is created and written while it is destroyed.
#include <filesystem>
#include <system_error>

#include "form/shell/TZeControll.h"
#include "core/files/SafeFile.h"
#include "core/registry/RegistryFile.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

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
  const TProgramSettings settings = ReadProgramSettings(Profile);
  if (settings.PortOutOfRange) {
    Plat.MessageBox(Cp932(TMessage::OutOfRange), Cp932(TMessage::PortSettingCaption), TMsgButtons::Ok);
  } else {
    EnvironmentPage.PortNum.SetItemIndex(settings.PortIndex);
  }

  struct MakerKey {
    const std::string& text;
    TComboBox& combo;
  };
  for (MakerKey maker : {MakerKey{settings.MakerTv, OperationPage.ComboTv}, MakerKey{settings.MakerVtr, OperationPage.ComboVtr},
                         MakerKey{settings.MakerUser, OperationPage.ComboExt}}) {
    if (!maker.text.empty()) maker.combo.SetText(maker.text);
  }

  RecentFiles = settings.RecentFiles;
  OpenFileName = settings.File;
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

  // Only a value that differs from the default changes the group, as before.
  if (settings.Sound == 1) EnvironmentPage.Sound.SetItemIndex(1);
  if (settings.FirstSend == 0) EnvironmentPage.FirstSend.SetItemIndex(0);
  if (settings.FirstComment == 1) EnvironmentPage.FirstComment.SetItemIndex(1);

  TFont font = Font.Font();
  font.Name = settings.FontName;
  Font.SetFont(font);
  // A size that is not an integer abandons the start-up here (the error box
  // shows it); the font keeps the height of the window's design.
  font.Size = StrToInt(settings.FontSize);
  font.Height = 0;
  Font.SetFont(font);

  TimerPage.ListWeek.SetItemIndex(0);
  TabbedNotebook1.SetPage(kPageOperation);
}

void TZeControll::ReadSettingsPutBack() {
  // ZeCon.ini was put back as it was before a rewrite that did not finish:
  // what GetParam read came from the torn file, and the exit writes it back.
  // Each key the exit writes is taken again, a default as much as any value.
  const TProgramSettings settings = ReadProgramSettings(Profile);
  if (!settings.PortOutOfRange) EnvironmentPage.PortNum.SetItemIndex(settings.PortIndex);
  OperationPage.ComboTv.SetText(settings.MakerTv);
  OperationPage.ComboVtr.SetText(settings.MakerVtr);
  OperationPage.ComboExt.SetText(settings.MakerUser);
  EnvironmentPage.Sound.SetItemIndex(settings.Sound);
  EnvironmentPage.FirstSend.SetItemIndex(settings.FirstSend);
  EnvironmentPage.FirstComment.SetItemIndex(settings.FirstComment);
  RecentFiles = settings.RecentFiles;
  // The registry it names is shown, as at a start; one this run changed stays.
  if (settings.File == OpenFileName || RegistryModified) return;
  OpenFileName = settings.File;
  if (NamesNoFile(OpenFileName) || !RegistryFileExists(OpenFileName)) {
    ClearRegistry();
    DataPage.RefreshTotal();
    OperationPage.SetUserCaptions();
    return;
  }
  try {
    ReadRegistry(OpenFileName);
  } catch (const EInOutError& e) {
    Plat.ShowException(e.what());
  }
}

void TZeControll::WriteParams() {
  TProgramSettings settings;
  settings.PortIndex = EnvironmentPage.PortNum.ItemIndex();
  settings.MakerTv = OperationPage.ComboTv.Text();
  settings.MakerVtr = OperationPage.ComboVtr.Text();
  settings.MakerUser = OperationPage.ComboExt.Text();
  settings.File = OpenFileName;
  settings.Sound = EnvironmentPage.Sound.ItemIndex();
  settings.FirstSend = EnvironmentPage.FirstSend.ItemIndex();
  settings.FirstComment = EnvironmentPage.FirstComment.ItemIndex();
  settings.RecentFiles = RecentFiles;
  WriteExitSettings(Profile, settings);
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
  // The exit asks about what a waiting Save would have written.
  EndSaveWait();

  if (RegistryModified) {
    // At exit a failed save would lose the registry for good, so the error is
    // shown here and the question asked again, until it is saved or declined.
    for (;;) {
      if (Plat.MessageBox(Cp932(TMessage::SaveChangesQuestion), Cp932(TMessage::SaveConfirmCaption),
                          TMsgButtons::YesNo) != TMsgAnswer::Yes)
        break;
      std::optional<std::string> fileName =
          Plat.SaveFileDialog({"*.txt", Cp932(TMessage::TextFileFilter), {}});
      if (!fileName) break;
      try {
        // Cancelled when the file changed on disk: the question comes again,
        // so that another file can be chosen or the changes given up. So it
        // does while another writer holds the lock, never waited for here:
        // the user's answer is the wait.
        const TSaveResult result = SaveRegistry(*fileName);
        if (result == TSaveResult::Busy) {
          Plat.ShowException(RegistryBusyText(*fileName));
          continue;
        }
        if (result != TSaveResult::Cancelled) break;
      } catch (const EInOutError& e) {
        Plat.ShowException(e.what());
      }
    }
  }

  Signals.Clear();
  Ending = TEnding::Ended;
}

}  // namespace zecon
