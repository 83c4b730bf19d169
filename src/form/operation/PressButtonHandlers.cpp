// SPDX-License-Identifier: GPL-3.0-or-later
// PressButton: the one path of every numbered press. In normal operation it
// looks the button up in the registry and has the unit send the entry.
#include "actions/Press.h"
#include "form/pages/TOperationPage.h"
#include "form/shell/TZeControll.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/ButtonEntry.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TOperationPage::PressButton(int number, const std::string& category, const std::string& maker) {
  if (number == -1) {
    Shell.WriteStatus(Cp932(TMessage::ButtonNotAllowed));
    return;
  }
  if (Shell.RegisterMode != 0) {
    RegisterByPress(number, category);
    return;
  }
  if (Shell.CodeEntryMode != 0) {
    CodeEntryPress(number, category, maker);
    return;
  }
  if (maker.empty()) {
    Shell.ErrorOut(Cp932(TMessage::NoMaker));
    return;
  }

  const std::optional<std::size_t> candidate =
      FindButtonEntry(Shell.DataPage.ListBox.Items(), ButtonKey(maker, category, number), Shell.EnvironmentPage.FirstSend.ItemIndex() == 0);
  if (!candidate) {
    Shell.ErrorOut(Cp932(TMessage::NoSendData));
    return;
  }

  if (Shell.Engine.RefuseBusy()) return;

  const TPressSend send = EntrySend(Shell.DataPage.ListBox.Item(static_cast<int>(*candidate)), Shell.Signals);
  if (send.Refusal) {
    Shell.ErrorOut(Cp932(*send.Refusal));
    return;
  }
  if (send.Request.Script.empty()) return;
  Shell.Engine.StartSession(send.Request);
}

}  // namespace zecon
