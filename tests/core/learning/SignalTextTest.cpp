// SPDX-License-Identifier: GPL-3.0-or-later
// The signal text and its correction as plain functions: reading the values,
// the corrected text in its shortest form, and every refusal; with the other
// texts of the data page (memory number, code key, entry line).
#include <gtest/gtest.h>

#include "core/files/Errors.h"
#include "core/device/CodeComment.h"
#include "core/learning/LearningTexts.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// Holds a text and the number it must read as. The result 0 has two meanings: the digits "0000"
// and a text that is no number both give it, so a caller can't tell them apart by the value.
struct HexCase {
  const char* name;
  std::string digits;
  std::int32_t value;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on
// failure, not the raw bytes of the struct.
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }

class HexValueTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexValueTest, ReadsUpperCaseDigitsOnly) {
  EXPECT_EQ(HexValue(GetParam().digits), GetParam().value);
}

// "1F" reads as 1 * 16 + 15 = 31, while "1f" gives 0: one character outside 0-9 and A-F spoils the
// whole text, and no leading part is kept.
INSTANTIATE_TEST_SUITE_P(
    Digits, HexValueTest,
    ::testing::Values(HexCase{"Empty", "", 0}, HexCase{"OneDigit", "7", 7}, HexCase{"TwoDigits", "1F", 31},
                      HexCase{"FourDigits", "FDFF", 0xFDFF}, HexCase{"AllF", "FFFF", 0xFFFF},
                      HexCase{"LowerCase", "1f", 0}, HexCase{"LetterPastF", "1G", 0},
                      HexCase{"Space", " 1", 0}, HexCase{"Sign", "-1", 0}, HexCase{"Zeros", "0000", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// In each row exactly one of `corrected` and `refusal` is filled, since a refusal comes with an
// empty text.
struct CorrectionCase {
  const char* name;
  std::string signal;
  int correction;
  std::string corrected;  // empty: refused
  std::string refusal;    // UTF-8
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class CorrectSignalTextTest : public ::testing::TestWithParam<CorrectionCase> {};

// The first refusal is for a signal that can't be read as it stands, the second for a readable one
// whose corrected values leave the range 1 to FDFF or whose text outgrows the room.
const std::string kAbnormal = "データが異常です";
const std::string kInvalid = "補正するとデータが無効になります";

TEST_P(CorrectSignalTextTest, CorrectsOrRefuses) {
  const CorrectionCase& c = GetParam();
  TCorrection result = CorrectSignalText(c.signal, c.correction, 1100);
  EXPECT_EQ(result.Text, c.corrected);
  // The refusal arrives in CP932 and the literals here are UTF-8, so it is converted before the
  // comparison.
  EXPECT_EQ(SjisToUtf8(result.Refusal), c.refusal);
  EXPECT_EQ(result.Ok(), c.refusal.empty());
}

// The correction is added to the first, third, fifth value and subtracted from the ones between:
// 20, 10, 01F4 with 3 become 23, 0D, 01F7. Values up to FD take two digits; from FE on they are
// written as FE and four digits, because FF alone is the end mark. So FC + 3 becomes FE00FF, and
// FE00FF - 3 shrinks back to FC. A value that reaches 0 (01 - 1) or passes FDFF (FDFF + 1) refuses
// the whole signal.
INSTANTIATE_TEST_SUITE_P(
    Examples, CorrectSignalTextTest,
    ::testing::Values(
        CorrectionCase{"OddUpEvenDown", "2010FE01F4FF", 3, "230DFE01F7FF", ""},
        CorrectionCase{"GrowsIntoTheEscapeForm", "FC05FF", 3, "FE00FF02FF", ""},
        CorrectionCase{"TwoFiftyFourIsEscaped", "FD02FF", 1, "FE00FE01FF", ""},
        CorrectionCase{"EvenValueWouldBeZero", "FD01FF", 1, "", kInvalid},
        CorrectionCase{"ShrinksBackToTwoDigits", "FE00FF02FF", -3, "FC05FF", ""},
        CorrectionCase{"NoEndMarkGetsOne", "2010", 3, "230DFF", ""},
        CorrectionCase{"TextAfterTheEndMarkIsDropped", "2010FF3344", 3, "230DFF", ""},
        CorrectionCase{"ZeroValue", "2000FF", 1, "", kAbnormal},
        CorrectionCase{"LowerCaseLetter", "2a10FF", 1, "", kAbnormal},
        CorrectionCase{"EscapeOfZero", "FE0000FF", 1, "", kAbnormal},
        CorrectionCase{"LastValueCutShort", "20101", 1, "", kAbnormal},
        CorrectionCase{"EscapeCutShort", "20FE01F", 1, "", kAbnormal},
        CorrectionCase{"EscapeWithoutDigits", "20FE", 1, "", kAbnormal},
        CorrectionCase{"LoneF", "F", 1, "", kAbnormal},
        CorrectionCase{"AboveFdff", "FEFDFF01FF", 1, "", kInvalid},
        CorrectionCase{"UpToFdff", "FEFDFE05FF", 1, "FEFDFF04FF", ""},
        CorrectionCase{"EmptyText", "", 5, "FF", ""},
        CorrectionCase{"NegativeBelowOne", "0510FF", -5, "", kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CorrectSignalTextRoom, TheCorrectedTextWithItsEndMarkMustFit) {
  // FC05FF +3 is FE00FF02FF: ten characters.
  EXPECT_EQ(CorrectSignalText("FC05FF", 3, 10).Text, "FE00FF02FF");
  // One character short of the ten needed, so there is a refusal and no partial text.
  TCorrection tooLong = CorrectSignalText("FC05FF", 3, 9);
  EXPECT_EQ(SjisToUtf8(tooLong.Refusal), kInvalid);
  EXPECT_EQ(tooLong.Text, "");
  // A received signal of 1,100 characters whose values all take the escape
  // form once corrected: refused rather than cut to fit the buffer.
  std::string full;
  while (full.size() < 1100) full += "FD";
  // Of the 550 values, the 275 raised ones become FE00FE, six characters each, and the 275 lowered
  // ones become FC. That makes 1650 + 550 = 2200 characters before the end mark, twice the room.
  EXPECT_FALSE(CorrectSignalText(full, 1, 1100).Ok());
  // Values that keep their width fill the room exactly, end mark included.
  std::string same;
  while (same.size() < 1098) same += "02";
  // 549 values turn into 03 and 01 by turns, still two digits each: 1098 characters, and the added
  // FF makes 1100.
  EXPECT_EQ(CorrectSignalText(same, 1, 1100).Text.size(), 1100u);
  // One more value needs 1102 characters with the end mark, although the input itself is only 1100
  // long.
  EXPECT_FALSE(CorrectSignalText(same + "02", 1, 1100).Ok());
}

TEST(SignalText, IsSignalTextOnlyWhenEveryValueReadsToTheEnd) {
  // The end mark may be absent, and upper-case hex digits after it are let through even if they
  // form no whole value ("0AFF0"). Another character there, as in "0AFFx", still fails the text.
  for (const char* good : {"0A0BFF", "0A0B", "FE0123FF", "0AFF0", "0AFF1234"})
    EXPECT_TRUE(IsSignalText(good)) << good;
  // A late handshake answer or noise in the reply, a cut value, a zero.
  for (const char* bad : {"0A0BFFA?", "K10A0BFF", "0a0BFF", "0A0", "0AFE12", "0A00FF", "0AFFx"})
    EXPECT_FALSE(IsSignalText(bad)) << bad;
}

TEST(SignalText, CorrectionValueIsTheFilteredTextAsSixteenBits) {
  EXPECT_EQ(CorrectionValue("3"), 3);
  EXPECT_EQ(CorrectionValue("-9"), -9);
  EXPECT_EQ(CorrectionValue("abc"), 0);   // not an integer: the fallback 0
  EXPECT_EQ(CorrectionValue("1.5"), 0);
  // 65539 is 65536 + 3, so only the 3 is left in sixteen bits.
  EXPECT_EQ(CorrectionValue("65539"), 3);  // a signed 16-bit value
  // Unlike "abc", an empty text or a lone minus gives no 0 but throws, so a caller has to be ready
  // for both outcomes.
  EXPECT_THROW(CorrectionValue(""), EConvertError);
  EXPECT_THROW(CorrectionValue("-"), EConvertError);
}

TEST(LearningTexts, TheTextsSentToTheUnit) {
  EXPECT_EQ(LearnCommand(), "L99");
  EXPECT_EQ(ReceiveCommand(), "D199");
  EXPECT_EQ(SignalSendText("0A0BFF"), "U990A0BFF99#");
  // Number and signal are joined without a separator, so the number has to be two digits already.
  EXPECT_EQ(TransferText("07", "0A0BFF"), "U070A0BFF");
}

TEST(LearningTexts, MemoryNumberIsOneOrTwoDigits) {
  EXPECT_EQ(MemoryNumberText("7"), "07");
  EXPECT_EQ(MemoryNumberText("12"), "12");
  EXPECT_EQ(MemoryNumberText("00"), "00");
  // "+7" and " 7" would pass many number parsers; here a character other than a digit refuses the
  // text.
  for (const char* bad : {"", "+7", "-1", "1a", " 7", "123", "+"})
    EXPECT_EQ(MemoryNumberText(bad), std::nullopt) << bad;
}

TEST(Registration, CodeKeysAndCodesThatFitALine) {
  // The key is the two digits with "ROM" for a final "*" or "RAM" for a final "#"; other lengths
  // or endings give no key.
  EXPECT_EQ(CodeKeyOf("12*"), "12ROM");
  EXPECT_EQ(CodeKeyOf("05#"), "05RAM");
  EXPECT_EQ(CodeKeyOf("12"), std::nullopt);
  EXPECT_EQ(CodeKeyOf("12*3"), std::nullopt);
  EXPECT_EQ(CodeKeyOf("123"), std::nullopt);
  EXPECT_TRUE(CodeFitsEntryLine("12*"));
  // A space or tab inside the code would split it into two words, and the line would no longer
  // have its six.
  EXPECT_FALSE(CodeFitsEntryLine("12 3"));
  EXPECT_FALSE(CodeFitsEntryLine("12\t3"));
}

TEST(Registration, NewEntryLineIsNeverCut) {
  EXPECT_EQ(NewEntryLine("M TV2 1 ", "CODE", "None", "01*"), "M TV2 1 CODE None 01*");
  // The key has 238 + 9 = 247 characters. "CODE", a space, "c", a space and "1" add 8, which gives
  // 255, the longest line accepted; the code "12" makes it 256 and no line is returned.
  const std::string key = std::string(238, 'm') + " USER 99 ";
  EXPECT_EQ(NewEntryLine(key, "CODE", "c", "1").value().size(), 255u);
  EXPECT_EQ(NewEntryLine(key, "CODE", "c", "12"), std::nullopt);
}

}  // namespace
}  // namespace zecon
