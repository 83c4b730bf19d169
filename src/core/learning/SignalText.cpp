// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/learning/SignalText.h"

#include "core/text/NumFilter.h"
#include "core/files/Errors.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// Reads, checks and rewrites signal texts. SignalReader::Next alone splits a text into values, and
// the other functions loop on it until it returns End or Abnormal. It relies on HexValue giving 0
// for a bad digit, because 0 is no valid value either. CorrectSignalText writes the changed values
// back in the same format.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kEndMark = "FF";
constexpr std::string_view kEscape = "FE";
constexpr char kHex[] = "0123456789ABCDEF";

// Writes the highest digit first: 0x1A2 with 4 digits shifts by 12, 8, 4 and 0 and gives "01A2".
void AppendHex(std::string& out, std::int32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::int32_t HexValue(std::string_view digits) {
  // Unsigned, so that a text longer than the four digits it is meant for
  // wraps instead of overflowing.
  std::uint32_t result = 0;
  for (char c : digits) {
    int d = DigitValue(c);
    if (d < 0) return 0;
    result = result * 16 + static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(result);
}

SignalReader::Step SignalReader::Next(std::int32_t& value) {
  // pos_ advances only after the length check below, so it never passes the end and substr cannot
  // throw.
  std::string_view rest = text_.substr(pos_);
  if (rest.empty() || rest.substr(0, 2) == kEndMark) return Step::End;
  std::size_t width = 2;
  std::size_t skip = 0;
  // "FE0123" skips the marker and reads 0x0123, so the position moves on by six characters.
  if (rest.substr(0, 2) == kEscape) {
    width = 4;
    skip = 2;
  }
  if (rest.size() < skip + width) return Step::Abnormal;
  value = HexValue(rest.substr(skip, width));
  if (value == 0) return Step::Abnormal;
  pos_ += skip + width;
  return Step::Value;
}

bool ReadSignalValues(std::string_view text, std::vector<std::int32_t>& values) {
  values.clear();
  SignalReader reader(text);
  std::int32_t value = 0;
  SignalReader::Step step;
  while ((step = reader.Next(value)) == SignalReader::Step::Value) values.push_back(value);
  return step == SignalReader::Step::End;
}

bool IsSignalText(std::string_view text) {
  // The reader stops at the end mark, so only this scan sees the characters after it.
  for (char c : text)
    if (DigitValue(c) < 0) return false;
  SignalReader reader(text);
  std::int32_t value = 0;
  SignalReader::Step step;
  while ((step = reader.Next(value)) == SignalReader::Step::Value) {
  }
  return step == SignalReader::Step::End;
}

std::string ReceivedSignalRefusal(std::string_view signal, bool cut) {
  // Asked first because a cut text can still read as whole: the end of the text counts as an end.
  if (cut) return Sjis("データが長すぎます");
  if (!IsSignalText(signal)) return Sjis("データが異常です");
  return {};
}

TCorrection CorrectSignalText(std::string_view signal, int correction, std::size_t room) {
  TCorrection result;
  SignalReader reader(signal);
  // With correction 5, "1020FF" becomes "151BFF": 0x10 + 5, then 0x20 - 5.
  bool odd = true;
  for (;;) {
    std::int32_t v = 0;
    SignalReader::Step step = reader.Next(v);
    if (step == SignalReader::Step::Abnormal) {
      result.Refusal = Sjis("データが異常です");
      break;
    }
    if (step == SignalReader::Step::End) {
      if (result.Text.size() + kEndMark.size() > room) {
        result.Refusal = Sjis("補正するとデータが無効になります");
        break;
      }
      result.Text += kEndMark;
      return result;
    }
    // 64 bits: a value of up to FFFF and any int correction cannot overflow.
    std::int64_t corrected = odd ? std::int64_t{v} + correction : std::int64_t{v} - correction;
    odd = !odd;
    // Room is checked before each value, so the text never grows past it.
    std::size_t width = corrected >= 0xFE ? 6 : 2;
    // 0xFE and 0xFF would read as markers in two digits, so 0xFE is written "FE00FE". Each check
    // also keeps two characters free for the end mark.
    if (corrected < 1 || corrected > kMaxSignalValue ||
        result.Text.size() + width + kEndMark.size() > room) {
      result.Refusal = Sjis("補正するとデータが無効になります");
      break;
    }
    if (width == 6) {
      result.Text += kEscape;
      AppendHex(result.Text, static_cast<std::int32_t>(corrected), 4);
    } else {
      AppendHex(result.Text, static_cast<std::int32_t>(corrected), 2);
    }
  }
  // Every refusal breaks out to here, so no half-corrected text is returned with the message.
  result.Text.clear();
  return result;
}

std::int16_t CorrectionValue(const std::string& typed) {
  return static_cast<std::int16_t>(StrToInt(NumFilter(1, typed, "0")));
}

}  // namespace zecon
