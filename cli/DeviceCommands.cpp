// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli info, set and clock: the unit's settings read and written.
#include "Runner.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "CliSession.h"
#include "TerminalText.h"
#include "core/files/Errors.h"
#include "core/device/DeviceParameters.h"
#include "core/device/InfoReply.h"
#include "core/device/PcClock.h"
#include "core/link/Commands.h"
#include "core/settings/ProfileFile.h"
#include "core/text/Cp932.h"

namespace zecon::cli {

namespace {

json Field(const std::optional<std::string>& value) {
  return value ? json(SjisToUtf8(*value)) : json(nullptr);
}

// A numeric setting as a number; what the unit gave that is no number stays
// its text, so that nothing of the reply is lost.
json NumberField(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  std::string_view text = *value;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return Field(value);
  if (number == static_cast<double>(static_cast<long>(number)) && text.find('.') == std::string_view::npos)
    return static_cast<long>(number);
  return number;
}


}  // namespace

int Runner::Info() {
  ChoosePort();
  session_ = NewSession();
  TDeviceFields fields;
  std::vector<std::string> timer;
  session_->OnInfoReply = [&] {
    fields = ParseDeviceFields(session_->Engine.InfoBuffer.CStr());
    timer = ParseTimerLines(session_->Engine.InfoBuffer.CStr());
  };
  session_->Engine.CommandText.Set(command::kInformation);
  RunSession(script::kInformation);
  // What is shown goes with the settings, as the device page takes them.
  CheckReply(false);

  // The keys are the names of "set".
  const std::pair<const char*, const std::optional<std::string>*> rows[] = {
      {"date", &fields.Date},       {"time", &fields.Time},         {"adjust", &fields.TimeAdjust},
      {"password", &fields.Password}, {"answer", &fields.AnswerTime}, {"wait", &fields.SendWait},
      {"ratio", &fields.Ratio}};
  if (o_.Json) {
    // The date, the time and the password (leading zeros count) are texts.
    json data;
    for (const auto& [key, value] : rows) {
      const std::string_view name = key;
      data[key] = name == "date" || name == "time" || name == "password" ? Field(*value) : NumberField(*value);
    }
    data["timer"] = json::array();
    for (const std::string& line : timer) data["timer"].push_back(TimerLineJson(line));
    Print(data);
    return kExitDone;
  }
  // The unit's bytes are shown, never obeyed by the terminal.
  for (const auto& [key, value] : rows)
    *env_.Out << key << "\t" << (*value ? ForTerminal(SjisToUtf8(**value)) : std::string()) << "\n";
  *env_.Out << "timer\t" << timer.size() << "\n";
  for (const std::string& line : timer) *env_.Out << ForTerminal(SjisToUtf8(line)) << "\n";
  return kExitDone;
}


int Runner::Set() {
  const std::string& value = o_.SetValue;
  TSetterResult result;
  const std::string& k = o_.SetKind;
  if (k == "date") {
    result = DateCommand(value);
  } else if (k == "time") {
    result = TimeCommand(value);
  } else if (k == "adjust") {
    result = ClockAdjustCommand(value);
  } else if (k == "password") {
    result = PasswordCommand(value, Settings().FallbackPassword);
  } else if (k == "answer") {
    result = AnswerTimeCommand(value);
  } else if (k == "wait") {
    result = SendWaitCommand(value);
  } else {
    result = RatioCommand(value);
  }
  if (!result.Command) Refuse(S932(result.Refusal));
  ChoosePort();
  session_ = NewSession();
  session_->Engine.CommandText.Set(*result.Command);
  RunSession(script::kParameter);
  // The window sends its fallback for a text that is no number without a
  // word; a script is told what went out instead.
  if (result.Fallback) Note(S("{} の代わりに {} を送信しました", {value, *result.Fallback}));
  if (o_.Json)
    Print({{"setting", k},
           {"value", value},
           {"sent", result.Fallback ? SjisToUtf8(*result.Fallback) : result.EditText ? SjisToUtf8(*result.EditText) : value},
           {"status", kExitDone}});
  return kExitDone;
}

std::pair<std::string, std::string> Runner::ClockFromPc() {
  // As the window's "PCの時刻を設定": the clock is read just before each of the
  // two exchanges, so that the unit does not end behind by the first one.
  const TClockFields forDate = PcClockFields(env_.Now());
  const TSetterResult date = DateCommand(forDate.Date);
  if (!date.Command) RefuseSayingCp932(date.Refusal);
  session_ = NewSession();
  session_->Engine.CommandText.Set(*date.Command);
  RunSession(script::kParameter);
  const TClockFields forTime = PcClockFields(env_.Now());
  const TSetterResult time = TimeCommand(forTime.Time);
  if (!time.Command) RefuseSayingCp932(time.Refusal);
  session_->Engine.CommandText.Set(*time.Command);
  RunSession(script::kParameter);
  return {forDate.Date, forTime.Time};
}

int Runner::Clock() {
  ChoosePort();
  const auto [date, time] = ClockFromPc();
  if (o_.Json) {
    Print({{"date", date}, {"time", time}, {"status", kExitDone}});
  } else {
    *env_.Out << date << " " << time << "\n";
  }
  return kExitDone;
}

}  // namespace zecon::cli
