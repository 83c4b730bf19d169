// SPDX-License-Identifier: GPL-3.0-or-later
// The signal text of a learned infrared signal and its output correction:
// upper-case hexadecimal values of two digits (01 to FD) or "FE" and four
// digits, ended by "FF" or by the end of the text. Plain functions over texts;
// they need no form, so the command line can call them as the window does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// The largest value a signal text can hold: FDFF, the highest escape form
// whose first two digits are not themselves a marker.
inline constexpr std::int32_t kMaxSignalValue = 0xFDFF;

// The value of a text of hexadecimal digits ("0" to "9", "A" to "F"); 0 as soon
// as a character is anything else (a lower-case letter too). Empty gives 0.
std::int32_t HexValue(std::string_view digits);


// Reads the values of a signal text one at a time, never past its end. The
// six characters of an escape form are one value, so digits "FF" inside one
// do not end the signal.
class SignalReader {
 public:
  enum class Step { Value, End, Abnormal };

  explicit SignalReader(std::string_view text) : text_(text) {}

  // Value: `value` holds the next value (1 or more). End: the end of the text
  // or "FF" was reached. Abnormal: a value is 0, holds a character that is
  // not a digit, or is cut short by the end of the text.
  Step Next(std::int32_t& value);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The values of a signal text up to its end mark, read by SignalReader. False
// when a value is abnormal; `values` then holds those read before it.
bool ReadSignalValues(std::string_view text, std::vector<std::int32_t>& values);

// True when the text is a signal text: every character an upper-case
// hexadecimal digit (after the end mark too) and every value up to the end
// mark whole and not 0.
bool IsSignalText(std::string_view text);

// Why a learned signal read back from the unit cannot become the working
// signal, or empty when it can. `cut` says the reply was longer than the
// received data buffer: what was kept lacks the signal's end, and sent as it
// stands it would be a different signal.
std::string ReceivedSignalRefusal(std::string_view signal, bool cut);

// A corrected signal text, or why there is none.
struct TCorrection {
  std::string Text;     // the corrected signal text, ended by "FF"
  std::string Refusal;  // empty when corrected, else the message (CP932)
  bool Ok() const { return Refusal.empty(); }
};

// Corrects the output ratio: odd-numbered values (the first, third, ...) get
// `correction` added, even-numbered ones subtracted, each written in its
// shortest form, and "FF" closes the text. Refused with "データが異常です"
// when the text is not a signal text up to its end mark, and with
// "補正するとデータが無効になります" when a value would leave 1 to FDFF or the
// corrected text would be longer than `room` characters.
TCorrection CorrectSignalText(std::string_view signal, int correction, std::size_t room);

// The correction value typed into the correction box: the text through the
// numeric filter (integer, fallback "0"), as a signed 16-bit value. An empty
// text or a lone sign throws EConvertError, as the conversion does.
std::int16_t CorrectionValue(const std::string& typed);

}  // namespace zecon
