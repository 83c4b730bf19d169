// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/DeviceSetting.h"

#include "core/link/Commands.h"

namespace zecon {

// Turns a setting's name or value into the exchange that writes it. A name is found by its
// position in kDeviceSettingNames, so that array and the enum must keep one order: "wait" sits at
// index 5 and gives Wait. DeviceSetting picks the setter for the value, and the two clock
// functions feed it the date and the time of a clock reading.
std::optional<TDeviceSetting> DeviceSettingNamed(std::string_view name) {
  for (std::size_t i = 0; i < kDeviceSettingNames.size(); ++i)
    if (kDeviceSettingNames[i] == name) return static_cast<TDeviceSetting>(i);
  return std::nullopt;
}

TSetting DeviceSetting(TDeviceSetting setting, const std::string& value, const std::string& fallbackPassword) {
  TSetting result;
  switch (setting) {
    case TDeviceSetting::Date: result.Checked = DateCommand(value); break;
    case TDeviceSetting::Time: result.Checked = TimeCommand(value); break;
    case TDeviceSetting::Adjust: result.Checked = ClockAdjustCommand(value); break;
    case TDeviceSetting::Password: result.Checked = PasswordCommand(value, fallbackPassword); break;
    case TDeviceSetting::Answer: result.Checked = AnswerTimeCommand(value); break;
    case TDeviceSetting::Wait: result.Checked = SendWaitCommand(value); break;
    case TDeviceSetting::Ratio: result.Checked = RatioCommand(value); break;
  }
  // A refused value has no command to read; Request then keeps its default, empty Script.
  if (result.Checked.Command)
    result.Request = {script::kParameter, *result.Checked.Command, std::nullopt, std::nullopt};
  return result;
}

TSetting ClockDateSetting(const TClockFields& now) { return DeviceSetting(TDeviceSetting::Date, now.Date); }

TSetting ClockTimeSetting(const TClockFields& now) { return DeviceSetting(TDeviceSetting::Time, now.Time); }

}  // namespace zecon
