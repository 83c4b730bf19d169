// SPDX-License-Identifier: GPL-3.0-or-later
// The list group of the data page: showing an entry in the setting group,
// deleting the selected entries, and transferring the working signal into a
// memory of the unit.
#include "core/text/NumFilter.h"
#include "actions/Transfer.h"
#include "form/pages/TDataPage.h"
#include "form/shell/TZeControll.h"
#include "core/learning/LearningTexts.h"
#include "core/learning/Registration.h"
#include "core/link/Commands.h"
#include "core/registry/SignalRegistry.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TDataPage::DataDisp() {
  const int current = ListBox.ItemIndex();
  if (current < 0) return;
  // A session that is still to receive a signal writes the working signal at
  // its end; showing an entry now would be overwritten or mixed with it.
  if (Shell.Engine.CollectingSignal()) {
    Shell.ErrorOut(BusyMessage());
    return;
  }
  const std::string line = ListBox.Item(current);
  const EntryLine entry(line);
  if (!entry.HasSixWords()) return;
  const bool isCode = entry.IsCode();
  std::string_view signal;
  if (!isCode) {
    signal = Shell.Signals.Text(entry.Slot());
    // A signal from a hand-made file may be longer than the working signal
    // holds; cut, it would be registered and sent broken.
    if (signal.size() > WorkingSignal.kCapacity) {
      Shell.ErrorOut(Cp932(TMessage::DataTooLong));
      return;
    }
  }

  MakerBox.SetText(std::string(entry.Maker()));
  if (!isCode) {
    SettingId.SetItemIndex(0);
    WorkingSignal.Set(signal);
    SettingData.SetCaption(Cp932(TMessage::DataPresentCaption));
    Shell.WriteStatus({});
  } else {
    SettingId.SetItemIndex(1);
    SettingCode.SetText(std::string(entry.Payload()));
    SettingData.SetCaption(Cp932(TMessage::NoDataCaption));
    SettingCodeHint();
  }
  if (entry.Category() == "USER" && ButtonNumber(entry.Number()) == kSaveOnlyNumber) SettingId.SetItemIndex(2);
  IdChange();
  Comment.SetText(std::string(entry.Comment()));
}

void TDataPage::DelDataClick() {
  const int current = ListBox.ItemIndex();
  if (current < 0 || !ListBox.Selected(current)) return;
  if (Shell.Plat.MessageBox(Cp932(TMessage::DeleteQuestion), Sjis("削除"), TMsgButtons::OkCancel) !=
      TMsgAnswer::Ok)
    return;
  // From the focused line upwards: selected lines below it stay.
  for (int i = current; i >= 0; --i) {
    if (!ListBox.Selected(i)) continue;
    const std::string& line = ListBox.Item(i);
    if (const EntryLine entry(line); entry.IsData() && entry.HasPayload()) {
      const int slot = entry.Slot();
      if (Shell.Signals.InUse(slot)) Shell.Signals.Free(slot);
    }
    ListBox.Delete(i);
  }
  RefreshTotal();
  Shell.RegistryModified = 1;
}

void TDataPage::TransDataClick() {
  if (ListBox.ItemIndex() < 0) {
    Shell.ErrorOut(Sjis("転送データを選択して下さい"));
    return;
  }
  if (SettingId.ItemIndex() == 1 || SettingData.Caption() == Cp932(TMessage::NoDataCaption)) {
    Shell.ErrorOut(Cp932(TMessage::NoTransferData));
    return;
  }
  // Digits only: the filter alone would let a sign through into the command.
  const TTransfer transfer = TransferSignal(NumFilter(1, TransNum.Text(), ""), WorkingSignal.View());
  if (transfer.Refusal) {
    Shell.ErrorOut(Cp932(*transfer.Refusal));
    return;
  }
  if (Shell.Engine.RefuseBusy()) return;
  Shell.WriteStatus(Cp932(TMessage::Transferring));
  Shell.StartAnnouncedSession(transfer.Request);
}

}  // namespace zecon
