// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of learning, registration, the information, the settings, the
// clock and the timer schedule: the exchange each asks of the unit and why
// it refuses, as every front end sends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/DeviceSetting.h"
#include "actions/Information.h"
#include "actions/Learn.h"
#include "actions/TimerSchedule.h"
#include "core/link/Commands.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// The members compared are the script, the command text, the send text and the timer text, in that
// order. These four exchanges fill only the first two.
TEST(ExchangeRequestTest, EachExchangeWritesItsCommandAndRunsItsScript) {
  const struct {
    const char* name;
    TSessionRequest request, expected;
  } cases[] = {
      {"learn", LearnRequest(), {"QCW", "L99", std::nullopt, std::nullopt}},
      {"receive", ReceiveRequest(), {"QCR", "D199", std::nullopt, std::nullopt}},
      {"information", InfoRequest(), {"QCIQE", "I", std::nullopt, std::nullopt}},
      {"timer clear", TimerClearRequest(), {"QCQE", "##999999#", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.request, c.expected) << c.name;
}

// One value typed for a device setting and what the check must make of it.
struct SettingCase {
  const char* name;
  TDeviceSetting setting;
  const char* value;
  std::optional<std::string> command;  // nullopt: refused
  // The value used in place of one that is not a number: "x" as the adjustment sends E400, the
  // command for "0.0".
  std::optional<std::string> fallback;
  // The text to put back into the edit field. It can be present on a refusal too: the answer "20"
  // is refused and still gives "08".
  std::optional<std::string> editText;
};

// GoogleTest finds this overload by the type's namespace and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class DeviceSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(DeviceSettingTest, ChecksTheValueAndSendsItsCommand) {
  const SettingCase& c = GetParam();
  // "4321" is the password to fall back on; only the row with the password "abcd" ends up using
  // it, as P4321.
  const TSetting setting = DeviceSetting(c.setting, c.value, "4321");
  EXPECT_EQ(setting.Checked.Command, c.command);
  EXPECT_EQ(setting.Refused(), !c.command);
  EXPECT_EQ(setting.Checked.Fallback, c.fallback);
  EXPECT_EQ(setting.UsedFallback(), c.fallback.has_value());
  // A stand-in is refused by a front end that sends none, with a reason.
  EXPECT_EQ(setting.StrictRefusal().empty(), c.command && !c.fallback);
  EXPECT_EQ(setting.Checked.EditText, c.editText);
  if (c.command) {
    EXPECT_EQ(setting.Request, (TSessionRequest{script::kParameter, *c.command, std::nullopt, std::nullopt}));
    EXPECT_TRUE(setting.Checked.Refusal.empty());
  } else {
    // A refused setting sends nothing, and says why.
    EXPECT_TRUE(setting.Request.Script.empty());
    EXPECT_FALSE(setting.Checked.Refusal.empty());
  }
}

// The expected commands drop the separators: "2024/02/29" becomes **20240229*, "-1.5" becomes E515
// and "0.3" becomes E23. The password keeps its leading zeros, so "0042" gives P0042. A number out
// of range is refused, whereas a text that is no number takes a fallback. The lambda makes each
// row's name part of the test name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Settings, DeviceSettingTest,
    ::testing::Values(
        SettingCase{"LeapDay", TDeviceSetting::Date, "2024/02/29", "**20240229*", std::nullopt, std::nullopt},
        SettingCase{"NoSuchDay", TDeviceSetting::Date, "2023/02/29", std::nullopt, std::nullopt, std::nullopt},
        SettingCase{"Time", TDeviceSetting::Time, "23:59:07", "**235907*", std::nullopt, std::nullopt},
        SettingCase{"NoSuchTime", TDeviceSetting::Time, "24:00:00", std::nullopt, std::nullopt, std::nullopt},
        SettingCase{"AdjustMinus", TDeviceSetting::Adjust, "-1.5", "E515", std::nullopt, std::nullopt},
        SettingCase{"AdjustNoNumberFallsBack", TDeviceSetting::Adjust, "x", "E400", "0.0", std::nullopt},
        SettingCase{"Password", TDeviceSetting::Password, "0042", "P0042", std::nullopt, "0042"},
        SettingCase{"PasswordNoNumberTakesTheProgramsFallback", TDeviceSetting::Password, "abcd", "P4321", "4321",
                    "4321"},
        SettingCase{"AnswerGetsTwoDigits", TDeviceSetting::Answer, "5", "E005", std::nullopt, "05"},
        SettingCase{"AnswerOutOfRange", TDeviceSetting::Answer, "20", std::nullopt, std::nullopt, "08"},
        SettingCase{"Wait", TDeviceSetting::Wait, "0.3", "E23", std::nullopt, std::nullopt},
        SettingCase{"WaitNoNumberFallsBack", TDeviceSetting::Wait, "y", "E25", "0.5", std::nullopt},
        SettingCase{"Ratio", TDeviceSetting::Ratio, "7", "E37", std::nullopt, "7"},
        SettingCase{"RatioNoNumberFallsBack", TDeviceSetting::Ratio, "z", "E32", "2", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSettingTest, EveryNameNamesItsSetting) {
  // The cast ties the order of kDeviceSettingNames to the order of the enumerators: a name
  // inserted in one without the other fails here.
  for (std::size_t i = 0; i < kDeviceSettingNames.size(); ++i)
    EXPECT_EQ(DeviceSettingNamed(kDeviceSettingNames[i]), static_cast<TDeviceSetting>(i)) << kDeviceSettingNames[i];
  // The match is exact: neither a capitalised name nor an empty text finds a setting.
  EXPECT_EQ(DeviceSettingNamed("Date"), std::nullopt);
  EXPECT_EQ(DeviceSettingNamed(""), std::nullopt);
}

// The fields are passed in and not taken from the system clock, so the expected commands do not
// depend on when the test runs.
TEST(DeviceSettingTest, TheClockSendsTheDateThenTheTimeOfTheFieldsGiven) {
  const TClockFields now{"2025/12/31", "23:59:58"};
  EXPECT_EQ(ClockDateSetting(now).Request.CommandText, "**20251231*");
  EXPECT_EQ(ClockTimeSetting(now).Request.CommandText, "**235958*");
  EXPECT_TRUE(ClockDateSetting({"2025/02/30", "00:00:00"}).Refused());
}

// An empty list is a valid request to clear, not a refusal, and must equal what the separate clear
// action sends.
TEST(TimerPutTest, NoLinesClearTheSchedule) {
  const TTimerPut put = TimerPut({});
  EXPECT_TRUE(put.Clears);
  EXPECT_FALSE(put.Refusal);
  EXPECT_EQ(put.Request, TimerClearRequest());
}

TEST(TimerPutTest, LinesBecomeTheTimerTextOrAreRefusedWhole) {
  const TTimerPut put = TimerPut({Sjis("06:00 02RAM 毎日"), Sjis("07:30 10ROM 毎週日曜")});
  EXPECT_FALSE(put.Clears);
  EXPECT_FALSE(put.Refusal);
  // The text starts with the clearing command ##999999#, so the new schedule replaces the old one.
  // Then each line adds its part: "06:00 02RAM" daily gives *0600**02#, and "07:30 10ROM" on
  // Sundays gives *100730**10*.
  EXPECT_EQ(put.Request, (TSessionRequest{script::kTimerText, std::nullopt, std::nullopt,
                                          "##999999#*0600**02#*100730**10*"}));
  // Alternating headers: 300 lines make more than the 3000 bytes sent from.
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) lines.push_back(Sjis(i % 2 ? "06:00 02RAM 毎日" : "07:00 03ROM 日曜"));
  const TTimerPut tooLong = TimerPut(lines);
  // Too long a schedule is refused as a whole: the request stays empty, and no shortened text is
  // sent.
  EXPECT_EQ(tooLong.Refusal, TTimerRefusal::TooLong);
  EXPECT_TRUE(tooLong.Request.Script.empty());
}

TEST(ReadInformationTest, TheCheckDecidesWhatMayBeTaken) {
  const std::string reply = "DATE 1996/05/12 X 21:05:33\r\nTIMER\r\nDAILY 06:00 02RAM\r\n";
  // The second argument says that the reply was cut, the third that its timer lines are to be
  // taken as a schedule.
  const TInformation whole = ReadInformation(reply.c_str(), false, true);
  EXPECT_TRUE(whole.Check.Usable);
  EXPECT_EQ(whole.Fields.Date, "1996/05/12");
  // The unit's DAILY at the front of the line becomes the Japanese word at its end, in CP932, the
  // form in which TimerPut takes lines.
  EXPECT_EQ(whole.Timer, std::vector<std::string>{Sjis("06:00 02RAM 毎日")});
  // Cut, the reply still gives the fields but is no schedule to take.
  EXPECT_TRUE(ReadInformation(reply.c_str(), true, false).Check.Usable);
  EXPECT_FALSE(ReadInformation(reply.c_str(), true, true).Check.Usable);
  // A reply with nothing recognisable in it is unusable even when it is whole and no schedule is
  // asked for.
  EXPECT_FALSE(ReadInformation("noise", false, false).Check.Usable);
}

TEST(RegisterEntryTest, ACodeTakesNoSlotAndASignalTakesTheLowestFree) {
  SignalTable signals;
  ASSERT_EQ(signals.Store("0A0B"), 0);
  ASSERT_EQ(signals.Store("0C0D"), 1);
  // Leaves slot 0 free below the used slot 1, so taking the lowest free slot differs from
  // appending at 2.
  signals.Free(0);
  const TRegistration code = RegisterEntry(signals, {"Maker One", "TV2", 1, "", true, "12*"});
  // Words in a line are separated by spaces, so the space in the maker becomes an underscore and
  // the empty comment becomes None. A code stands in the line itself and needs no slot.
  EXPECT_EQ(code.Line, "Maker_One TV2 1 CODE None 12*");
  EXPECT_FALSE(signals.InUse(0));
  // For a signal the last word is its slot number: 0E0F goes into the freed slot 0, and the line
  // ends in 0.
  const TRegistration signal = RegisterEntry(signals, {"M", "USER", 3, "Light", false, "0E0F"});
  EXPECT_EQ(signal.Line, "M USER 3 DATA Light 0");
  EXPECT_EQ(signals.Text(0), "0E0F");
}

TEST(RegisterEntryTest, RefusalsAreTheSameBeforeAndAfterLearning) {
  // A USER button needs its caption; a button the panel lacks and a maker
  // past its ten bytes are refused.
  const TNewEntry refused[] = {{"M", "USER", 3, "", false, "0E0F"}, {"M", "TV2", 5, "x", false, "0E0F"},
                               {"MakerMakerM", "TV2", 1, "x", false, "0E0F"}};
  // Each entry gets a fresh table, in which a slot taken by mistake would be slot 0. The two
  // refusals are compared with each other, so that learning is not begun for an entry that
  // registration would then turn down.
  for (const TNewEntry& entry : refused) {
    SignalTable signals;
    const TRegistration before = CheckSignalEntry(signals, entry);
    const TRegistration after = RegisterEntry(signals, entry);
    EXPECT_FALSE(before.Line) << entry.Category << " " << entry.Number;
    EXPECT_FALSE(after.Line);
    EXPECT_EQ(before.Refusal, after.Refusal);
    EXPECT_FALSE(signals.InUse(0)) << "a refused signal took a slot";
  }
  SignalTable signals;
  // The signal is still empty here, as it is before learning, and the check must accept that.
  EXPECT_TRUE(CheckSignalEntry(signals, {"M", "TV2", 1, "x", false, {}}).Line);
  EXPECT_FALSE(signals.InUse(0)) << "the check stored a signal";
}

TEST(InsertEntryLineTest, ANewLineGoesAfterTheLinesItSortsWith) {
  std::vector<std::string> lines = {"A TV2 1 CODE None 11*", "C TV2 1 CODE None 13*"};
  InsertEntryLine(lines, "B TV2 1 CODE None 12*");
  // Shares maker, category and number with the first line and must land right behind it, so the
  // lines of one button stay together with CODE before DATA.
  InsertEntryLine(lines, "A TV2 1 DATA x 0");
  EXPECT_EQ(lines, (std::vector<std::string>{"A TV2 1 CODE None 11*", "A TV2 1 DATA x 0", "B TV2 1 CODE None 12*",
                                             "C TV2 1 CODE None 13*"}));
}

}  // namespace
}  // namespace zecon
