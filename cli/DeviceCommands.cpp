// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli info, set and clock: the unit's settings read and written.
#include "DeviceCommands.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "CliContext.h"
#include "TerminalText.h"
#include "TimerCommands.h"
#include "actions/DeviceSetting.h"
#include "actions/Information.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"

namespace zecon::cli {

namespace {

json Field(const std::optional<std::string>& value) {
  return value ? json(SjisToUtf8(*value)) : json(nullptr);
}

// A decimal text's value as its significant digits (no leading or trailing
// zeros) and where the point stands, so that two spellings of one value
// compare equal: "0.50", "5e-1" and "+.5" alike. Nothing for a text that is
// no plain decimal (hexadecimal, "inf", "nan", an exponent out of all reach).
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  long long Point = 0;  // the value is 0.Digits times ten to Point
  bool operator==(const TDecimal&) const = default;
};

std::optional<TDecimal> ReadDecimal(std::string_view text) {
  TDecimal d;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) d.Negative = text[at++] == '-';
  long long point = 0;
  bool anyDigit = false, afterPoint = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      anyDigit = true;
      // Leading zeros only move the point, and only those after it.
      if (c == '0' && d.Digits.empty()) {
        if (afterPoint) --point;
      } else {
        d.Digits += c;
        if (!afterPoint) ++point;
      }
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') return std::nullopt;
    std::string_view exponent = text.substr(at + 1);
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    long long e = 0;
    const auto [end, error] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
    // No double reaches a power of ten beyond a few hundred; the bound keeps the sum in range.
    if (exponent.empty() || error != std::errc() || end != exponent.data() + exponent.size() ||
        e > 1'000'000 || e < -1'000'000)
      return std::nullopt;
    point += e;
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) return TDecimal{};  // zero, whatever its sign
  d.Point = point;
  return d;
}

// A numeric setting as a number when the number says exactly what the unit
// sent, every digit of it: a whole number as one of the integers JSON holds
// here, a decimal as a double that prints back to the same value. Anything
// else (a number too long for either, or no number) stays the unit's text.
json NumberField(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  std::string_view text = *value;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::optional<TDecimal> sent = ReadDecimal(text);
  if (!sent) return Field(value);
  const char* const first = text.data();
  const char* const last = text.data() + text.size();
  if (text.find_first_of(".eE") == std::string_view::npos) {
    if (sent->Negative) {
      json::number_integer_t whole = 0;
      const auto [end, error] = std::from_chars(first, last, whole);
      if (error == std::errc() && end == last) return whole;
    } else {
      json::number_unsigned_t whole = 0;
      const auto [end, error] = std::from_chars(first, last, whole);
      if (error == std::errc() && end == last) return whole;
    }
    return Field(value);
  }
  json::number_float_t number = 0;
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || !std::isfinite(number)) return Field(value);
  const json candidate = number;
  if (ReadDecimal(candidate.dump()) != sent) return Field(value);
  return candidate;
}

}  // namespace

int Info(TCliContext& c) {
  c.ChoosePort();
  CliSession& session = c.OpenSession();
  TDeviceFields fields;
  std::vector<std::string> timer;
  session.OnInfoReply = [&] {
    TInformation info = ReadInformation(session.Engine.InfoBuffer.CStr(), session.Engine.ReplyCut(), false);
    fields = std::move(info.Fields);
    timer = std::move(info.Timer);
  };
  c.RunSession(InfoRequest());
  // What is shown goes with the settings, as the device page takes them.
  c.CheckReply(false);

  // The keys are the names of "set".
  const std::pair<const char*, const std::optional<std::string>*> rows[] = {
      {"date", &fields.Date},       {"time", &fields.Time},         {"adjust", &fields.TimeAdjust},
      {"password", &fields.Password}, {"answer", &fields.AnswerTime}, {"wait", &fields.SendWait},
      {"ratio", &fields.Ratio}};
  if (c.AsJson()) {
    // The date, the time and the password (leading zeros count) are texts.
    json data;
    for (const auto& [key, value] : rows) {
      const std::string_view name = key;
      data[key] = name == "date" || name == "time" || name == "password" ? Field(*value) : NumberField(*value);
    }
    data["timer"] = json::array();
    for (const std::string& line : timer) data["timer"].push_back(TimerLineJson(line));
    c.Print(data);
    return kExitDone;
  }
  // The unit's bytes are shown, never obeyed by the terminal.
  for (const auto& [key, value] : rows)
    c.Out() << key << "\t" << (*value ? ForTerminal(SjisToUtf8(**value)) : std::string()) << "\n";
  c.Out() << "timer\t" << timer.size() << "\n";
  for (const std::string& line : timer) c.Out() << ForTerminal(SjisToUtf8(line)) << "\n";
  return kExitDone;
}

int Set(TCliContext& c, const TSetOptions& o) {
  const std::string& value = o.Value;
  const std::string& k = o.Kind;
  // The names are checked when the command line is read; the last stands for any other.
  const TDeviceSetting kind = DeviceSettingNamed(k).value_or(TDeviceSetting::Ratio);
  // The fallback password is read only for the password, as the settings file may be unreadable.
  const TSetting setting =
      DeviceSetting(kind, value, kind == TDeviceSetting::Password ? c.Settings().FallbackPassword : std::string());
  const TSetterResult& result = setting.Checked;
  // The window sends a stand-in for a text that is no number; a typo in a
  // script must not reprogram the unit, so that is refused here, with the
  // field's message, before the port is opened.
  if (!setting.StrictRefusal().empty()) c.Refuse(c.S932(setting.StrictRefusal()));
  c.ChoosePort();
  c.OpenSession();
  c.RunSession(setting.Request);
  if (c.AsJson())
    c.Print({{"setting", k},
             {"value", value},
             {"sent", result.EditText ? SjisToUtf8(*result.EditText) : value},
             {"status", kExitDone}});
  return kExitDone;
}

int Clock(TCliContext& c) {
  c.ChoosePort();
  const auto [date, time] = c.ClockFromPc();
  if (c.AsJson()) {
    c.Print({{"date", date}, {"time", time}, {"status", kExitDone}});
  } else {
    c.Out() << date << " " << time << "\n";
  }
  return kExitDone;
}

}  // namespace zecon::cli
