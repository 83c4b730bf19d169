// SPDX-License-Identifier: GPL-3.0-or-later
// The form's handlers of the code comments: they read the device page's
// controls and call the form-free functions of CodeComment.cpp.
#include "form/shell/TZeControll.h"
#include "core/device/CodeComment.h"
#include "core/settings/ProfileFile.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {

std::string TZeControll::ShowCodeComment(const std::string& codeKey) {
  if (!CodeCommentPattern(codeKey)) return {};
  std::string chosen = ChooseCodeComment(FirstComment.ItemIndex(), RegistryCodeComment(ListBox.Items(), codeKey),
                                         SettingsCodeComment(Profile, codeKey));
  WriteStatus(chosen);
  return chosen;
}

void TZeControll::CmSetting() {
  TCommentKey key = CodeCommentKey(CmCode.Text(), CmId.ItemIndex(), CmComment.Text());
  if (!key.Key) {
    ErrorOut(key.Refusal);
    return;
  }
  // The edit holds at most 40 bytes; a longer text set from outside is cut
  // as it would be read back.
  if (!Profile.WritePrivateProfileString(kCommentSection, *key.Key, CutComment(CmComment.Text(), kCommentLimit))) {
    ErrorOut(Cut(Sjis("コメントを設定出来ませんでした: ") + Profile.Path()));
    return;
  }
  WriteStatus(Sjis("コメントを設定しました"));
}

void TZeControll::CmCodeUp() { CmCode.SetText(StepCode(CmCode.Text(), 1)); }
void TZeControll::CmCodeDown() { CmCode.SetText(StepCode(CmCode.Text(), -1)); }

}  // namespace zecon
