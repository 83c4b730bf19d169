// SPDX-License-Identifier: GPL-3.0-or-later
// The learning group's exchanges with the unit: learning, reading the learned
// signal back into the working signal, and the test send of that signal.
#include "actions/Learn.h"
#include "form/pages/TDataPage.h"
#include "form/shell/TZeControll.h"
#include "core/learning/LearningTexts.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

void TDataPage::LearnClick() {
  if (Shell.Engine.RefuseBusy()) return;
  Shell.WriteStatus(Cp932(TMessage::TeachSignal));
  SettingData.SetCaption(Cp932(TMessage::NoDataCaption));
  Shell.Engine.StartSession(LearnRequest());
}

void TDataPage::DataRecClick() {
  if (Shell.Engine.RefuseBusy()) return;
  Shell.WriteStatus(Sjis("データを受信しています"));
  Shell.Engine.StartSession(ReceiveRequest());
}

void TDataPage::DataSendClick() {
  Shell.WriteStatus({});
  if (SettingData.Caption() == Cp932(TMessage::NoDataCaption)) {
    Shell.ErrorOut(Cp932(TMessage::NothingReceived));
    return;
  }
  if (Shell.Engine.RefuseBusy()) return;
  std::string signal;
  if (CorrectionValue(Hosei.Text()) == 0) {
    signal = WorkingSignal.Str();
  } else {
    // The corrected copy and the six characters around it must fit the send text.
    const std::size_t room = Shell.Engine.SendText.kCapacity - SignalSendText({}).size();
    if (CorrectSignal(room) != 0) return;
    signal = correctedSignal_;
  }
  Shell.StartAnnouncedSession(TSessionRequest{script::kSendData, std::nullopt, SignalSendText(signal), std::nullopt});
}

bool TDataPage::AcceptSignal(std::string_view signal) {
  // Noise or a late handshake answer kept by the reception makes a text that
  // is no signal text, and a reply too long for the buffer lost its end;
  // taken as a signal either would be registered and sent broken.
  const std::string refusal = ReceivedSignalRefusal(signal, Shell.Engine.ReplyCut());
  if (!refusal.empty()) {
    Shell.ErrorOut(refusal);
    return false;
  }
  WorkingSignal.Set(signal);
  return true;
}

}  // namespace zecon
