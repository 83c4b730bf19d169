// SPDX-License-Identifier: GPL-3.0-or-later
// The form's handlers of the code comments: they read the device page's
// controls and call the form-free functions of CodeComment.cpp.
#include "form/pages/TDevicePage.h"
#include "form/shell/TZeControll.h"
#include "core/device/CodeComment.h"
#include "core/settings/ProfileFile.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {

std::string TDevicePage::ShowCodeComment(const std::string& codeKey) {
  if (!CodeCommentPattern(codeKey)) return {};
  std::string chosen = ChooseCodeComment(Shell.EnvironmentPage.FirstComment.ItemIndex(), RegistryCodeComment(Shell.DataPage.ListBox.Items(), codeKey),
                                         SettingsCodeComment(Shell.Profile, codeKey));
  Shell.WriteStatus(chosen);
  return chosen;
}

void TDevicePage::CmSetting() {
  TCommentKey key = CodeCommentKey(CmCode.Text(), CmId.ItemIndex(), CmComment.Text());
  if (!key.Key) {
    Shell.ErrorOut(key.Refusal);
    return;
  }
  // The edit holds at most 40 bytes; a longer text set from outside is cut
  // as it would be read back.
  if (!Shell.Profile.WritePrivateProfileString(kCommentSection, *key.Key, CutComment(CmComment.Text(), kCommentLimit))) {
    Shell.ErrorOut(Cut(Sjis("コメントを設定出来ませんでした: ") + Shell.Profile.Path()));
    return;
  }
  Shell.WriteStatus(Sjis("コメントを設定しました"));
}

void TDevicePage::CmCodeUp() { CmCode.SetText(StepCode(CmCode.Text(), 1)); }
void TDevicePage::CmCodeDown() { CmCode.SetText(StepCode(CmCode.Text(), -1)); }

}  // namespace zecon
