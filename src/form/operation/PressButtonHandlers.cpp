// SPDX-License-Identifier: GPL-3.0-or-later
// PressButton: the one path of every numbered press. In normal operation it
// looks the button up in the registry and has the unit send the entry.
#include "form/shell/TZeControll.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/ButtonEntry.h"
#include "core/text/Cp932.h"

namespace zecon {

void TZeControll::PressButton(int number, const std::string& category, const std::string& maker) {
  if (number == -1) {
    WriteStatus(Sjis("そのボタンは指定出来ません"));
    return;
  }
  if (RegisterMode != 0) {
    RegisterByPress(number, category);
    return;
  }
  if (CodeEntryMode != 0) {
    CodeEntryPress(number, category, maker);
    return;
  }
  if (maker.empty()) {
    ErrorOut(Sjis("メーカーが指定されていません"));
    return;
  }

  const std::optional<std::size_t> candidate =
      FindButtonEntry(ListBox.Items(), ButtonKey(maker, category, number), FirstSend.ItemIndex() == 0);
  if (!candidate) {
    ErrorOut(Sjis("送信データが設定されていません"));
    return;
  }

  if (Engine.SessionBusy()) {
    ErrorOut(BusyMessage());
    return;
  }

  const TButtonSend send = ButtonSendOf(ListBox.Item(static_cast<int>(*candidate)), Signals,
                                        Engine.SendText.kCapacity);
  if (!send.Refusal.empty()) {
    ErrorOut(send.Refusal);
    return;
  }
  if (send.Script.empty()) return;
  if (send.IsCode) {
    Engine.CommandText.Set(send.Text);
  } else {
    Engine.SendText.Set(send.Text);
  }
  Engine.StartSession(send.Script);
}

}  // namespace zecon
