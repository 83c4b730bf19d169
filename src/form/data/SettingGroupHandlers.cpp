// SPDX-License-Identifier: GPL-3.0-or-later
// The setting group of the data page: registering the working signal or a
// typed code, at once as a save-only entry or by the next button pressed, and
// what the group shows for the kind chosen and the code typed.
#include "actions/Learn.h"
#include "form/pages/TDataPage.h"
#include "form/shell/TZeControll.h"
#include "core/device/CodeComment.h"
#include "core/learning/Registration.h"
#include "core/registry/SignalRegistry.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

constexpr int kDataSend = 0;
constexpr int kCodeSend = 1;

}  // namespace

void TDataPage::SettingClick() {
  auto refuse = [this](const char* text) { Shell.Plat.MessageBox(Sjis(text), Sjis("設定"), TMsgButtons::Ok); };
  const int kind = SettingId.ItemIndex();
  if (kind == kDataSend && SettingData.Caption() == Cp932(TMessage::NoDataCaption)) {
    refuse(Japanese(TMessage::NothingReceived));
    return;
  }
  if (kind == kCodeSend && SettingCode.Text().empty()) {
    refuse("送信コードが入力されていません");
    return;
  }
  // A code with a space would make a line of seven words, lost at the next load.
  if (kind == kCodeSend && !CodeFitsEntryLine(SettingCode.Text())) {
    refuse("コードに空白は使えません");
    return;
  }
  if (MakerBox.Text().empty()) {
    refuse(Japanese(TMessage::NoMaker));
    return;
  }
  // Asked again when the line is built (a press reads the texts anew); here
  // so that the mode is not entered for a registration that cannot be made.
  for (std::string refusal : {EntryTextRefusal(MakerBox.Text(), TEntryField::Maker),
                              EntryTextRefusal(Comment.Text(), TEntryField::Comment)}) {
    if (!refusal.empty()) {
      Shell.Plat.MessageBox(refusal, Sjis("設定"), TMsgButtons::Ok);
      return;
    }
  }
  MakerBox.SetText(SpacesToUnderscores(MakerBox.Text()));

  if (kind == kDataSend || kind == kCodeSend) {
    Shell.TabbedNotebook1.SetPage(kPageOperation);
    Shell.WriteStatus(Sjis("登録するボタンを押して下さい"));
    Shell.RegisterMode = 1;
    return;
  }

  // Save only: the signal when there is one, else the code.
  const bool hasSignal = SettingData.Caption() != Cp932(TMessage::NoDataCaption);
  if (!hasSignal && SettingCode.Text().empty()) {
    refuse("データを受信するかコードを設定して下さい");
    return;
  }
  if (Comment.Text().empty()) {
    refuse("ユーザ部は必ず入力して下さい");
    return;
  }
  if (!hasSignal && !CodeFitsEntryLine(SettingCode.Text())) {
    refuse("コードに空白は使えません");
    return;
  }
  const std::string maker = MakerBox.Text(), comment = Comment.Text();
  const std::string payload = hasSignal ? WorkingSignal.Str() : SettingCode.Text();
  const TRegistration entry =
      RegisterEntry(Shell.Signals, {maker, "USER", kSaveOnlyNumber, comment, !hasSignal, payload});
  if (entry.TableFull) {
    Comment.SetText(entry.Comment);
    Shell.ShowTableFull();
    return;
  }
  if (!entry.Line) {
    Shell.Plat.MessageBox(entry.Refusal, Sjis("設定"), TMsgButtons::Ok);
    return;
  }
  Comment.SetText(entry.Comment);
  ListBox.Add(*entry.Line);
  RefreshTotal();
  Shell.RegistryModified = 1;
  Shell.AddMaker(MakerBox.Text(), "USER");
  Shell.OperationPage.SetUserCaptions();
  Shell.WriteStatus(Sjis("データを保存しました"));
}

void TDataPage::IdChange() {
  const int kind = SettingId.ItemIndex();
  SettingData.SetVisible(kind != kCodeSend);
  SettingCode.SetVisible(kind != kDataSend);
}

void TDataPage::SettingCodeHint() {
  std::optional<std::string> key = CodeKeyOf(SettingCode.Text());
  if (!key) {
    Shell.WriteStatus({});
    return;
  }
  Shell.DevicePage.ShowCodeComment(*key);
}

}  // namespace zecon
