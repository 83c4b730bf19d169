// SPDX-License-Identifier: GPL-3.0-or-later
// The correction box of the learning group: the arrows that step the value,
// the correction of the working signal into the work text, and applying it.
#include <algorithm>

#include "form/pages/TDataPage.h"
#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

int TDataPage::CorrectSignal(std::size_t room) {
  Shell.WriteStatus({});
  // A running session may still deliver a signal into the working signal.
  if (Shell.Engine.RefuseBusy()) return -1;
  if (SettingData.Caption() == Cp932(TMessage::NoDataCaption)) {
    Shell.ErrorOut(Cp932(TMessage::NoData));
    return -1;
  }
  const int correction = CorrectionValue(Hosei.Text());
  if (correction == 0) {
    Shell.WriteStatus(Sjis("補正値がゼロのため補正しません"));
    return -1;
  }
  TCorrection result = CorrectSignalText(WorkingSignal.View(), correction, room);
  if (!result.Ok()) {
    Shell.ErrorOut(result.Refusal);
    return -1;
  }
  correctedSignal_ = std::move(result.Text);
  return 0;
}

void TDataPage::HoseiUpClick() {
  const int value = CorrectionValue(Hosei.Text()) + 1;
  Hosei.SetText(value > 9 ? "9" : DecimalText(value));
}

void TDataPage::HoseiDownClick() {
  const int value = CorrectionValue(Hosei.Text()) - 1;
  Hosei.SetText(value < -9 ? "-9" : DecimalText(value));
}

void TDataPage::HoseiSetClick() {
  if (CorrectSignal() != 0) return;
  WorkingSignal.Set(correctedSignal_);
  Hosei.SetText("0");
  // Nothing else shows that the working signal changed.
  ++Shell.DoneCount;
}

}  // namespace zecon
