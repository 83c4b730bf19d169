// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's seven settings written one at a time, and its clock set from
// the PC's: the device page's 転送 buttons and PCの時刻を設定, zecon-cli set
// and clock come here. The value is checked and normalised as the window
// always has, fallbacks included; the result says which fallback took the
// place of the value, so that a front end may say so or refuse it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/device/DeviceParameters.h"
#include "core/device/PcClock.h"
#include "core/link/SessionRequest.h"

namespace zecon {

enum class TDeviceSetting { Date, Time, Adjust, Password, Answer, Wait, Ratio };

// The settings' names on the command line and in zecon-cli info, in the
// order of TDeviceSetting.
inline constexpr std::array<std::string_view, 7> kDeviceSettingNames = {"date",   "time", "adjust", "password",
                                                                       "answer", "wait", "ratio"};
std::optional<TDeviceSetting> DeviceSettingNamed(std::string_view name);

// Request: the exchange that writes the setting (Script empty when refused).
// Checked: the setter's decision (its Refusal the message, CP932, when no
// command; EditText what the edit shows afterwards; Fallback the value sent
// in place of a text that is no number). `fallbackPassword` is the
// program's, used for a password that is no number.
struct TSetting {
  TSessionRequest Request;
  TSetterResult Checked;
  bool Refused() const { return !Checked.Command; }
  bool UsedFallback() const { return Checked.Fallback.has_value(); }
  // For a front end that sends no stand-in for what was typed (zecon-cli):
  // a fallback is refused too, with the field's message; empty when the
  // value goes out as typed.
  const std::string& StrictRefusal() const { return Refused() ? Checked.Refusal : Checked.FallbackRefusal; }
};
// Throws EConvertError for an empty answer time, as the setter does.
TSetting DeviceSetting(TDeviceSetting setting, const std::string& value, const std::string& fallbackPassword = {});

// The clock set in two exchanges, the date first, then the time, each from
// the PC's clock as it reads just before its exchange (the date's takes
// about a second, which a time read with it would put the unit behind by).
TSetting ClockDateSetting(const TClockFields& now);
TSetting ClockTimeSetting(const TClockFields& now);

}  // namespace zecon
