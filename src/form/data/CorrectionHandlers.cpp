// SPDX-License-Identifier: GPL-3.0-or-later
// The correction box of the learning group: the arrows that step the value,
// the correction of the working signal into the work text, and applying it.
#include <algorithm>

#include "form/shell/TZeControll.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {

int TZeControll::CorrectSignal(std::size_t room) {
  WriteStatus({});
  // The work text is the info buffer, which a running session owns.
  if (Engine.SessionBusy()) {
    ErrorOut(BusyMessage());
    return -1;
  }
  if (SettingData.Caption() == NoDataCaption()) {
    ErrorOut(Sjis("データが有りません"));
    return -1;
  }
  const int correction = CorrectionValue(Hosei.Text());
  if (correction == 0) {
    WriteStatus(Sjis("補正値がゼロのため補正しません"));
    return -1;
  }
  room = std::min(room, Engine.InfoBuffer.kCapacity);
  TCorrection result = CorrectSignalText(Engine.ReceivedData.View(), correction, room);
  if (!result.Ok()) {
    ErrorOut(result.Refusal);
    return -1;
  }
  Engine.InfoBuffer.Set(result.Text);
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
  Engine.ReceivedData.Set(Engine.InfoBuffer.View());
  Hosei.SetText("0");
  // Nothing else shows that the working signal changed.
  ++DoneCount;
}

}  // namespace zecon
