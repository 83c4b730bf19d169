// SPDX-License-Identifier: GPL-3.0-or-later
// PressButton: the one path of every numbered press. In normal operation it
// looks the button up in the registry and has the unit send the entry.
#include "actions/Press.h"
#include "form/shell/TZeControll.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/ButtonEntry.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TZeControll::PressButton(int number, const std::string& category, const std::string& maker) {
  if (number == -1) {
    WriteStatus(Cp932(TMessage::ButtonNotAllowed));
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
    ErrorOut(Cp932(TMessage::NoMaker));
    return;
  }

  const std::optional<std::size_t> candidate =
      FindButtonEntry(DataPage.ListBox.Items(), ButtonKey(maker, category, number), EnvironmentPage.FirstSend.ItemIndex() == 0);
  if (!candidate) {
    ErrorOut(Cp932(TMessage::NoSendData));
    return;
  }

  if (Engine.RefuseBusy()) return;

  const TPressSend send = EntrySend(DataPage.ListBox.Item(static_cast<int>(*candidate)), Signals);
  if (send.Refusal) {
    ErrorOut(Cp932(*send.Refusal));
    return;
  }
  if (send.Request.Script.empty()) return;
  Engine.StartSession(send.Request);
}

}  // namespace zecon
