// SPDX-License-Identifier: GPL-3.0-or-later
// The saved state's text form, the signal text check, the built-in signals and
// the calendar behind the unit's clock.
#include <gtest/gtest.h>

#include <string>

#include "BuiltinSignals.h"
#include "CivilTime.h"
#include "Options.h"
#include "SignalText.h"
#include "UnitState.h"

namespace zecon::sim {
namespace {

// Runs the sim's text and calendar conversions against literals and round trips. State goes out
// through StateText() and back in through ParseStateText(), which fills a target that already
// holds values, so the tests also show what a read replaces and what a refused read leaves alone.
// Signal texts, seconds since 1970 and command-line options are checked from tables of accepted
// and refused input. FullState() supplies a state with both ends of the memory array filled and
// two unlike timer entries.
UnitState FullState() {
  UnitState s;
  s.memories[0] = "0102FF";
  s.memories[99] = "FE01F402FF";
  s.learned = "2010FF";
  s.clockOffsetSeconds = -123456789;
  s.adjustTenths = -15;
  s.password = "0420";
  s.answerTime = 19;
  s.sendWaitTenths = 9;
  s.ratio = 7;
  s.timer = {{kNoDayCode, 6, 0, 2, false}, {22, 23, 59, 99, true}};
  return s;
}

TEST(StateTextTest, RoundTrips) {
  for (const UnitState& state : {UnitState(), FullState()}) {
    UnitState read;
    // FullState() has the password 0420, so a parser that left the target's old password in place
    // would fail the comparison.
    read.password = "9999";
    std::string error;
    ASSERT_TRUE(ParseStateText(StateText(state), read, error)) << error;
    EXPECT_EQ(read, state);
  }
}

TEST(StateTextTest, ReadingReplacesWhatWasThere) {
  UnitState other;
  other.memories[0] = "0305FF";
  other.memories[42] = "0102FF";
  other.learned = "0203FF";
  other.timer = {{10, 7, 30, 10, true}};
  // Tries the nine pairs of old state and text. Reading FullState() over `other`, for example,
  // must empty memory 42, which only `other` fills.
  for (const UnitState& was : {UnitState(), FullState(), other}) {
    for (const UnitState& text : {UnitState(), FullState(), other}) {
      UnitState read = was;
      std::string error;
      ASSERT_TRUE(ParseStateText(StateText(text), read, error)) << error;
      EXPECT_EQ(read, text);
    }
  }
}

TEST(StateTextTest, MalformedLinesAreRefusedAndChangeNothing) {
  const char* kBad[] = {
      "password 123\n",       "password 12345\n",        "answer_time 20\n",
      "send_wait 0\n",        "ratio 10\n",              "adjust 100\n",
      "clock_offset 1x\n",    "learned 20ff\n",          "memory 5 0102FF\n",
      "memory 100 0102FF\n",  "memory 05 0100FF\n",      "timer 07 0600 02 RAM\n",
      "timer -- 2400 02 RAM\n", "timer -- 0600 02 RUM\n", "colour blue\n",
      "password 1234 \n",     "password\n",
  };
  for (const char* bad : kBad) {
    UnitState state = FullState();
    std::string error;
    EXPECT_FALSE(ParseStateText(std::string("password 1111\n") + bad, state, error)) << bad;
    EXPECT_EQ(error, "line 2 is not a valid state line") << bad;
    EXPECT_EQ(state, FullState()) << bad;
  }
}

TEST(StateTextTest, AcceptsCommentsBlankLinesAndCrLf) {
  UnitState state;
  std::string error;
  // The last line has no line end, and the blank line still holds a carriage return when split at
  // the newline.
  ASSERT_TRUE(ParseStateText("# saved\r\n\r\npassword 4321\r\nmemory 42 0102FF", state, error)) << error;
  EXPECT_EQ(state.password, "4321");
  EXPECT_EQ(state.memories[42], "0102FF");
}

TEST(SignalTextTest, ChecksTheFormat) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The closing FF may be missing, and digits after it are tolerated, but a zero value, an odd
  // digit count or lower case is refused. FE takes four more digits, so 20FE01F is cut short.
  const Case kCases[] = {
      {"2010FE01F4FF", true},  {"2010", true},      {"FE00FEFF", true},
      {"2010FF3344", true},    {"FD02FF", true},    {"", false},
      {"FF", false},           {"2000FF", false},   {"20a0FF", false},
      {"201", false},          {"20FE01F", false},  {"20FE0000FF", false},
      {"2010FFXY", false},     {"20 10FF", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsSignalText(c.text), c.valid) << c.text;
}

TEST(SignalTextTest, EncodesTheShortestForm) {
  // 500 is 01F4 in hex and too big for two digits, so it follows the FE marker.
  EXPECT_EQ(EncodeSignal({32, 16, 500}), "2010FE01F4FF");
  // 253 (FD) is the largest two-digit value. 254 would read as the marker FE itself, so it becomes
  // FE00FE.
  EXPECT_EQ(EncodeSignal({253, 254}), "FDFE00FEFF");
}

TEST(SignalTextTest, BuiltinSignalsAreRealisticSignalTexts) {
  for (const NamedSignal& s : BuiltinSignals()) {
    EXPECT_TRUE(IsSignalText(s.text)) << s.name << ": " << SignalTextProblem(s.text);
    EXPECT_GE(s.text.size(), 100u) << s.name;
    // The PC's received data buffer holds 1,100 characters.
    EXPECT_LE(s.text.size(), 1100u) << s.name;
    EXPECT_NE(s.text.find("FE"), std::string::npos) << s.name << " has no long gap";
  }
}

TEST(CivilTimeTest, ConvertsBothWays) {
  struct Case {
    CivilTime t;
    std::int64_t seconds;
    int weekday;
  };
  // Weekday 0 is Sunday. The second before 1970 needs division that rounds down, and 2100-03-01
  // follows a February of 28 days.
  const Case kCases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0, 4},
      {{1996, 5, 12, 21, 5, 33}, 831935133, 0},
      {{2000, 2, 29, 12, 0, 0}, 951825600, 2},
      {{1969, 12, 31, 23, 59, 59}, -1, 3},
      {{2100, 3, 1, 0, 0, 0}, 4107542400, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ToSeconds(c.t), c.seconds);
    CivilTime back = FromSeconds(c.seconds);
    // Converting back to seconds also covers the month and the time of day, which are not compared
    // singly.
    EXPECT_EQ(ToSeconds(back), c.seconds);
    EXPECT_EQ(back.year, c.t.year);
    EXPECT_EQ(back.day, c.t.day);
    EXPECT_EQ(Weekday(back), c.weekday) << c.seconds;
  }
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_FALSE(IsValidDate(1996, 4, 31));
}

TEST(OptionsTest, ReadsTheCommandLine) {
  SimOptions o;
  std::string error;
  // A value may follow "=" or come as the next argument, and each --learn adds to the list.
  ASSERT_TRUE(ParseOptions({"--link", "/tmp/x", "--noise=3", "--reply-length", "7", "--silent",
                            "--slow-reply", "200", "--no-pace", "--learn", "0102FF", "--learn",
                            "0304FF"},
                           o, error))
      << error;
  EXPECT_EQ(o.link, "/tmp/x");
  EXPECT_EQ(o.faults.noise, 3u);
  EXPECT_EQ(o.faults.replyLength, 7u);
  EXPECT_TRUE(o.faults.silent);
  EXPECT_EQ(o.slowReplyMs, 200);
  EXPECT_FALSE(o.pace);
  EXPECT_EQ(o.learn.size(), 2u);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--noise"}, {"--noise", "-1"}, {"--noise", "x"},
        {"--silent=yes"}, {"--frobnicate"}, {"stray"}}) {
    SimOptions ignored;
    EXPECT_FALSE(ParseOptions(bad, ignored, error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace zecon::sim
