// SPDX-License-Identifier: GPL-3.0-or-later
// The correction box of the learning group: the arrows that step the value,
// the correction of the working signal into the work text, and applying it.
#include <algorithm>

#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

int TZeControll::CorrectSignal(std::size_t room) {
  WriteStatus({});
  // A running session may still deliver a signal into the working signal.
  if (Engine.RefuseBusy()) return -1;
  if (SettingData.Caption() == Cp932(TMessage::NoDataCaption)) {
    ErrorOut(Cp932(TMessage::NoData));
    return -1;
  }
  const int correction = CorrectionValue(Hosei.Text());
  if (correction == 0) {
    WriteStatus(Sjis("補正値がゼロのため補正しません"));
    return -1;
  }
  TCorrection result = CorrectSignalText(WorkingSignal.View(), correction, room);
  if (!result.Ok()) {
    ErrorOut(result.Refusal);
    return -1;
  }
  correctedSignal_ = std::move(result.Text);
  return 0;
}

void TZeControll::HoseiUpClick() {
  const int value = CorrectionValue(Hosei.Text()) + 1;
  Hosei.SetText(value > 9 ? "9" : DecimalText(value));
}

void TZeControll::HoseiDownClick() {
  const int value = CorrectionValue(Hosei.Text()) - 1;
  Hosei.SetText(value < -9 ? "-9" : DecimalText(value));
}

void TZeControll::HoseiSetClick() {
  if (CorrectSignal() != 0) return;
  WorkingSignal.Set(correctedSignal_);
  Hosei.SetText("0");
  // Nothing else shows that the working signal changed.
  ++DoneCount;
}

}  // namespace zecon
