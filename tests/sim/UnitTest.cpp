// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's answers, state changes and log for each command form, and the
// framing of commands that arrive back to back in one burst.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BuiltinSignals.h"
#include "PcReading.h"
#include "SignalText.h"
#include "TimerText.h"
#include "UnitFixture.h"

namespace zecon::sim::test {
namespace {

// Feeds bytes to a Unit through Receive() and compares the replies returned, State(), Revision()
// and the log lines. A command that could still grow waits until a later byte or Pause() ends it,
// while Hangup() ends the whole exchange. The fixture's clock stands still unless a test moves
// clockMs, so log times and the one-second quiet limit are exact. Units from MakeUnit() share one
// `log`, so a test with two of them has to separate their lines. kSignal is a valid signal text
// with one four-digit value, FE01F4 for 500.
const std::string kSignal = "2010FE01F4302CFF";

class UnitTest : public UnitFixture {
 protected:
  // The same bytes fed to one unit in one call and to another byte by byte,
  // each followed by a pause; `log` holds the byte-by-byte unit's lines after.
  struct FedTwice {
    std::string oneReply, byteReply;
    std::vector<std::string> oneLog;
    UnitState inOne, byByte;
  };
  // Makes two units with the same starting state and clock, so any difference in the result comes
  // from how the bytes were split.
  FedTwice FeedTwice(const std::string& bytes) {
    FedTwice fed;
    log.clear();
    Unit inOne = MakeUnit();
    fed.oneReply = inOne.Receive(bytes);
    // Ends a command still open after the last byte, so that its effect is part of the comparison.
    fed.oneReply += inOne.Pause();
    fed.oneLog = std::move(log);
    // A moved-from vector has no promised content, so it is cleared before the second unit writes
    // to it.
    log.clear();
    Unit byByte = MakeUnit();
    for (char c : bytes) fed.byteReply += byByte.Receive(std::string(1, c));
    fed.byteReply += byByte.Pause();
    fed.inOne = inOne.State();
    fed.byByte = byByte.State();
    return fed;
  }
};

TEST_F(UnitTest, AnswersEveryHandshakeWithA) {
  Unit unit = MakeUnit();
  EXPECT_EQ(unit.Receive("Q"), "A");
  EXPECT_EQ(unit.Receive("QQQ"), "AAA");
  EXPECT_TRUE(log.empty()) << "handshakes are not commands";
}

struct FormCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of characters
  // GoogleTest accepts there.
  const char* name;
  std::string bytes;  // what the PC writes, pauses not included
  std::string reply;  // a refused command leaves the handshake after it unanswered
  const char* kind;   // of the command's log line
  bool refused;
  // May be null when the reply and the log line say enough.
  std::function<bool(const UnitState&)> check;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failure would print the
// parameter as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class CommandFormTest : public UnitFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(CommandFormTest, IsTakenByItsForm) {
  const FormCase& c = GetParam();
  Unit unit = MakeUnit();
  EXPECT_EQ(unit.Receive(c.bytes), c.reply);
  EXPECT_FALSE(unit.Pending()) << "no pause should be needed";
  ASSERT_FALSE(log.empty());
  // The command's own line comes first; a "sending" event can only follow it.
  EXPECT_NE(log[0].find(std::string("\"kind\":\"") + c.kind + "\""), std::string::npos) << log[0];
  // Compares in both directions: an accepted command must not log an error, and a refused one
  // must.
  EXPECT_EQ(log[0].find("\"error\"") != std::string::npos, c.refused) << log[0];
  if (c.check) {
    EXPECT_TRUE(c.check(unit.State())) << c.name;
  }
  if (c.refused) {
    EXPECT_EQ(unit.State(), UnitState()) << "a refused command changes nothing";
  }
}

// Where a row ends in Q, the reply "A" belongs to that handshake, and a refused command before it
// leaves the reply empty. Clock offsets count from the fixture's 1996-05-12 21:05:33: the date
// 19960513 is one day on, 86400 seconds, and the time 210633 is 60 seconds on. E4 and E5 carry the
// sign of the adjustment, so E415 gives 15 tenths and E503 gives -3.
const FormCase kForms[] = {
    {"RomCode", "10*Q", "A", "rom_code", false, nullptr},
    {"RamCodeOfEmptyMemory", "05#Q", "", "ram_code", true, nullptr},
    {"Password", "P1234", "", "password", false,
     [](const UnitState& s) { return s.password == "1234"; }},
    {"PasswordWithLetter", "P12a4", "", "password", true, nullptr},
    {"AnswerTime", "E008", "", "answer_time", false,
     [](const UnitState& s) { return s.answerTime == 8; }},
    {"AnswerTimeTop", "E019", "", "answer_time", false,
     [](const UnitState& s) { return s.answerTime == 19; }},
    {"AnswerTimeTooLong", "E020", "", "answer_time", true, nullptr},
    {"AnswerTimeZero", "E000", "", "answer_time", true, nullptr},
    {"SendWait", "E21", "", "send_wait", false,
     [](const UnitState& s) { return s.sendWaitTenths == 1; }},
    {"SendWaitZero", "E20", "", "send_wait", true, nullptr},
    {"Ratio", "E34", "", "ratio", false, [](const UnitState& s) { return s.ratio == 4; }},
    {"AdjustPlus", "E415", "", "adjust", false,
     [](const UnitState& s) { return s.adjustTenths == 15; }},
    {"AdjustMinus", "E503", "", "adjust", false,
     [](const UnitState& s) { return s.adjustTenths == -3; }},
    {"AdjustUnitsOnly", "E45Q", "", "adjust", true, nullptr},
    {"UnknownSetting", "E71Q", "", "unknown", true, nullptr},
    {"Date", "**19960513*", "", "date", false,
     [](const UnitState& s) { return s.clockOffsetSeconds == 86400; }},
    {"DateFeb30", "**19960230*", "", "date", true, nullptr},
    {"DateWithLetters", "**1996ab12*", "", "date", true, nullptr},
    {"Clock", "**210633*", "", "clock", false,
     [](const UnitState& s) { return s.clockOffsetSeconds == 60; }},
    {"ClockHour24", "**240000*", "", "clock", true, nullptr},
    {"TimerClear", "##999999#Q", "A", "timer_clear", false,
     [](const UnitState& s) { return s.timer.empty(); }},
    {"Upload", "U07" + kSignal + "Q", "A", "upload", false,
     [](const UnitState& s) { return s.memories[7] == kSignal; }},
    {"UploadZeroValue", "U07201000FFQ", "", "upload", true, nullptr},
    {"UploadLowerCase", "U072010ffQ", "", "upload", true, nullptr},
    {"UploadSignedNumber", "U-1" + kSignal + "Q", "", "upload", true, nullptr},
    {"UploadAndSend", "U99" + kSignal + "99#Q", "A", "upload_send", false,
     [](const UnitState& s) { return s.memories[99] == kSignal; }},
    {"UploadSendToOtherMemory", "U05" + kSignal + "99#Q", "", "upload_send", true, nullptr},
    {"Learn", "L99", "", "learn", false, [](const UnitState& s) { return IsSignalText(s.learned); }},
    {"ReadNothingLearned", "D199", "", "read_learned", true, nullptr},
    {"Garbage", "xyz\r\nQ", "", "unknown", true, nullptr},
    {"CutShortByHandshake", "L9Q", "", "unknown", true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Forms, CommandFormTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitTest, SendingIsLoggedAfterTheCommand) {
  Unit unit = MakeUnit();
  unit.Receive("10*Q");
  // The Q between the two commands matters: 05# directly after the signal would make this an
  // upload_send instead of an upload followed by a ram_code.
  unit.Receive("U05" + kSignal + "Q05#Q");
  unit.Receive("U99" + kSignal + "99#Q");
  // Two lines for 10*, one for the plain upload, two for 05# and two for the upload that also
  // sends. The handshakes add none.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0], R"({"t":0.000,"cmd":"10*","kind":"rom_code"})");
  EXPECT_EQ(log[1], R"({"t":0.000,"event":"sending","source":"ROM","code":"10"})");
  EXPECT_NE(log[2].find(R"("kind":"upload","memory":"05")"), std::string::npos) << log[2];
  EXPECT_EQ(log[3], R"({"t":0.000,"cmd":"05#","kind":"ram_code"})");
  EXPECT_EQ(log[4], R"({"t":0.000,"event":"sending","source":"RAM","code":"05","signal":")" +
                        kSignal + R"("})");
  EXPECT_NE(log[5].find(R"("kind":"upload_send","memory":"99")"), std::string::npos) << log[5];
  EXPECT_EQ(log[6], R"({"t":0.000,"event":"sending","source":"RAM","code":"99","signal":")" +
                        kSignal + R"("})");
}

TEST_F(UnitTest, LogEscapesBytesOutsidePrintableAscii) {
  Unit unit = MakeUnit();
  clockMs += 1500;
  unit.Receive(std::string("\"\x01\\\x93", 4) + "Q");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], R"({"t":1.500,"cmd":"\"\u0001\\\u0093","kind":"unknown","error":"incomplete command"})");
}

TEST_F(UnitTest, CommandsWithoutClosingFormEndAtAPause) {
  Unit unit = MakeUnit();
  // The final FF does not close the upload, since a memory number and # could still follow to make
  // it send.
  EXPECT_EQ(unit.Receive("U12" + kSignal), "");
  EXPECT_TRUE(unit.Pending());
  EXPECT_TRUE(unit.State().memories[12].empty()) << "the upload might still go on";
  EXPECT_EQ(unit.Pause(), "");
  EXPECT_EQ(unit.State().memories[12], kSignal);

  // "E3" with an empty ratio: nothing closes it but the quiet line.
  unit.Receive("E3");
  unit.Pause();
  EXPECT_NE(log.back().find(R"("kind":"ratio","error":"incomplete command")"), std::string::npos)
      << log.back();
  EXPECT_FALSE(unit.Pending());
  EXPECT_EQ(unit.Pause(), "") << "a pause with nothing pending is nothing";
}

// Bursts as the PC's session scripts write them: command and handshake in one go.
const std::string kBursts[] = {
    "Q",
    "10*Q",
    "Q##999999#*0600**02#*100730**10**11*Q",
    "QU05" + kSignal + "Q",
    "Q05#Q",
    "QL99",
    "QD199",
    "QI",
    "Q**19970101*",
    "Q**235959*",
    "QE415",
    "QP9876",
    "QU99" + kSignal + "99#Q",
    "QE3",
};

TEST_F(UnitTest, ChunkingOfTheBytesDoesNotMatter) {
  std::string whole;
  // The order of the bursts counts: 05# needs the signal uploaded just before it, and D199 needs
  // what L99 learned.
  for (const std::string& burst : kBursts) whole += burst;
  const FedTwice fed = FeedTwice(whole);
  EXPECT_EQ(fed.byteReply, fed.oneReply);
  EXPECT_EQ(log, fed.oneLog);
  EXPECT_EQ(fed.byByte, fed.inOne);
  // One entry at 06:00 for memory 02, then memories 10 and 11 under the same 07:30 header.
  EXPECT_EQ(fed.inOne.timer.size(), 3u);
  EXPECT_EQ(fed.inOne.password, "9876");
  EXPECT_EQ(fed.inOne.memories[99], kSignal);
  // LogWith() reads `log`, which holds the byte-by-byte unit's lines here. The refused command is
  // the E3 at the very end, closed by Pause().
  EXPECT_EQ(LogWith("\"error\"").size(), 1u) << "only the empty ratio is refused";
}

TEST_F(UnitTest, LogTimesBeforeTheStartAndPlainRunsAroundEscapes) {
  Unit unit = MakeUnit();
  // Sets the clock back after the unit took its start time, so the log time is negative:
  // -1,234,005 ms prints as -1234.005.
  clockMs -= 1'234'005;
  // The explicit length keeps the zero byte, at which a plain C string would end.
  unit.Receive(std::string("ab\x7f\"cd\x00\x1f", 8) + "Q");
  // Undoes the step back and adds 61,000,042 ms, which prints as 61000.042.
  clockMs += 1'234'005 + 61'000'042;
  unit.Receive("xyzQ");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], R"({"t":-1234.005,"cmd":"ab\u007f\"cd\u0000\u001f","kind":"unknown","error":"incomplete command"})");
  EXPECT_EQ(log[1], R"({"t":61000.042,"cmd":"xyz","kind":"unknown","error":"incomplete command"})");
}

TEST_F(UnitTest, WithoutALogTheUnitAnswersAndKeepsTheSame) {
  std::string whole;
  for (const std::string& burst : kBursts) whole += burst;
  whole += "IQ";  // and the information reply
  Unit logged = MakeUnit();
  std::string loggedReply = logged.Receive(whole);
  loggedReply += logged.Pause();
  ASSERT_FALSE(log.empty());

  // Built without MakeUnit(), which would attach the log. The clock is still the fixture's, so
  // both units see the same time.
  UnitOptions options;
  options.clock = [this] { return clockMs; };
  Unit quiet(options);
  std::string quietReply;
  // This unit also gets its bytes burst by burst while the logged one got them in one call, so
  // neither logging nor chunking may alter the outcome.
  for (const std::string& burst : kBursts) quietReply += quiet.Receive(burst);
  quietReply += quiet.Receive("IQ");
  quietReply += quiet.Pause();
  EXPECT_EQ(quietReply, loggedReply);
  EXPECT_EQ(quiet.State(), logged.State());
  EXPECT_EQ(quiet.Revision(), logged.Revision());

  // A log opened later gets whole lines.
  std::vector<std::string> later;
  // Attached after much traffic: only the next command's two lines may appear, and none of the
  // earlier ones.
  quiet.SetLogSink([&](const std::string& line) { later.push_back(line); });
  quiet.Receive("10*Q");
  EXPECT_EQ(later, (std::vector<std::string>{R"({"t":0.000,"cmd":"10*","kind":"rom_code"})",
                                             R"({"t":0.000,"event":"sending","source":"ROM","code":"10"})"}));
}

TEST_F(UnitTest, TimerTextReplacesTheSchedule) {
  Unit unit = MakeUnit();
  // After the clearing ##999999#, *0600* is a header without a day and *100730* one for day code
  // 10 at 07:30. The items follow their header, and the mark that closes an item sets the entry's
  // last field: *02# gives false, *10* gives true.
  EXPECT_EQ(unit.Receive("##999999#*0600**02#*100730**10**11*Q"), "A");
  const std::vector<TimerEntry> expected = {
      {kNoDayCode, 6, 0, 2, false}, {10, 7, 30, 10, true}, {10, 7, 30, 11, true}};
  EXPECT_EQ(unit.State().timer, expected);
  EXPECT_NE(log[0].find(R"("kind":"timer","entries":3})"), std::string::npos) << log[0];

  // Malformed pieces are skipped, and items under a bad header are not filed
  // under the good one before it.
  unit.Receive("##999999#*2100**05#*990730**12**0700*x*13*Q");
  // The three ignored pieces are the header *990730*, the item *12* under it, and the stray x. The
  // x does not disturb the header *0700*, so *13* is still filed there.
  const std::vector<TimerEntry> kept = {{kNoDayCode, 21, 0, 5, false}, {kNoDayCode, 7, 0, 13, true}};
  EXPECT_EQ(unit.State().timer, kept);
  EXPECT_NE(log.back().find(R"("entries":2,"ignored":3)"), std::string::npos) << log.back();

  // The clearing prefix with no items after it leaves an empty schedule.
  unit.Receive("##999999#Q");
  EXPECT_TRUE(unit.State().timer.empty());
}

// Where each piece of a timer text ends: at the next "*" or "#", whichever
// comes first, and a piece left open at the end is dropped.
TEST(TimerItemsTest, PiecesEndAtTheirFirstMark) {
  struct Case {
    const char* items;
    std::vector<TimerEntry> entries;
    std::size_t ignored;
  };
  // The texts start where the clearing prefix would end. In "*06#00**05*" the five ignored pieces
  // are *06#, 00, the empty **, 05 and the open * at the end. In "*0600#*05*" the header is closed
  // by the wrong mark, so the item after it has no header and is ignored too.
  const Case kCases[] = {
      {"*0600**02", {}, 1},
      {"*0600*#", {}, 1},
      {"*0600**02#**07*", {{kNoDayCode, 6, 0, 2, false}}, 3},
      {"*0600**1#2*", {}, 3},
      {"*0600#*05*", {}, 2},
      {"*06#00**05*", {}, 5},
      {"#*0600**05#", {{kNoDayCode, 6, 0, 5, false}}, 1},
      {"*0600**05*x", {{kNoDayCode, 6, 0, 5, true}}, 1},
  };
  for (const Case& c : kCases) {
    TimerItems parsed = ParseTimerItems(c.items, UnitState::kMaxTimerEntries);
    EXPECT_EQ(parsed.entries, c.entries) << c.items;
    EXPECT_EQ(parsed.ignored, c.ignored) << c.items;
  }
}

TEST_F(UnitTest, ScheduleStopsAtItsCapacity) {
  Unit unit = MakeUnit();
  std::string text = "##999999#*0600*";
  // Identical entries are not merged: each *01* takes a place of its own, so exactly the five
  // beyond the capacity are ignored.
  for (std::size_t i = 0; i < UnitState::kMaxTimerEntries + 5; ++i) text += "*01*";
  unit.Receive(text + "Q");
  EXPECT_EQ(unit.State().timer.size(), UnitState::kMaxTimerEntries);
  EXPECT_NE(log.back().find(R"("ignored":5)"), std::string::npos) << log.back();
}

TEST_F(UnitTest, LearnedSignalIsReadBackAsThePcExpects) {
  Unit unit = MakeUnit();
  EXPECT_EQ(unit.Receive("D199"), "") << "nothing learned yet: no answer, the PC times out";
  // Without this the refused D199 would keep later handshakes unanswered, and the first QL99 below
  // would return nothing.
  unit.Hangup();  // and closes the port

  std::vector<std::string> learned;
  // One round more than there are built-in signals, so that the last one learned has to be the
  // first again.
  for (std::size_t i = 0; i < BuiltinSignals().size() + 1; ++i) {
    EXPECT_EQ(unit.Receive("QL99"), "A");
    std::string reply = unit.Receive("QD199");
    ASSERT_EQ(reply.substr(0, 1), "A");
    // Drops the answer to the handshake, leaving the reply proper: DAT, the signal and a line end.
    reply.erase(0, 1);
    EXPECT_EQ(reply.substr(0, 3), "DAT");
    EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
    std::optional<std::string> signal = ReadLearnedSignal(reply);
    ASSERT_TRUE(signal);
    EXPECT_EQ(*signal, unit.State().learned);
    EXPECT_TRUE(IsSignalText(*signal)) << SignalTextProblem(*signal);
    learned.push_back(*signal);
  }
  EXPECT_NE(learned[0], learned[1]) << "successive learnings give different signals";
  EXPECT_EQ(learned.front(), learned.back()) << "the built-in signals come round again";
}

TEST_F(UnitTest, LearnsTheGivenSignalsInTurn) {
  UnitOptions options;
  // Given signals take the place of the built-in ones. With two of them, the third L99 starts over
  // at the first.
  options.learnable = {"0102FF", "0304FF"};
  Unit unit = MakeUnit(options);
  unit.Receive("L99");
  EXPECT_EQ(unit.Receive("D199"), "DAT0102FF\r\n");
  unit.Receive("L99");
  EXPECT_EQ(unit.Receive("D199"), "DAT0304FF\r\n");
  unit.Receive("L99");
  EXPECT_EQ(unit.State().learned, "0102FF");
}

TEST_F(UnitTest, ClockRunsFromWhatWasSet) {
  Unit unit = MakeUnit();
  unit.Receive("**20240229*");
  unit.Receive("**235930*");
  // 23:59:30 plus 45 seconds is 00:00:15 on the next day, which is 1 March because 2024-02-29 was
  // the leap day.
  clockMs += 45'000;
  CivilTime now = unit.Now();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.minute, 0);
  EXPECT_EQ(now.second, 15);
  // Setting the date keeps the time of day, and the other way round.
  unit.Receive("**19960512*");
  EXPECT_EQ(unit.Now().hour, 0);
  EXPECT_EQ(unit.Now().second, 15);
  EXPECT_EQ(unit.Now().day, 12);
}

TEST_F(UnitTest, RevisionMovesOnlyWhenTheStateChanges) {
  Unit unit = MakeUnit();
  std::uint64_t start = unit.Revision();
  // Handshakes, an information request, a ROM code, a date in month 13 and an answer time above
  // 19: each is either a command that stores nothing or a refused one.
  unit.Receive("QIQ10*Q**19961399*E020");
  EXPECT_EQ(unit.Revision(), start);
  unit.Receive("P1111");
  EXPECT_GT(unit.Revision(), start);
}

TEST_F(UnitTest, RefusalShowsOnlyAsMissingAnswersUntilTheExchangeEnds) {
  Unit unit = MakeUnit();
  // The single A answers the first Q. The Q after the refused 05# gets nothing.
  EXPECT_EQ(unit.Receive("Q05#Q"), "A") << "memory 05 is empty";
  // The PC asks again on every tick until it gives up.
  for (int tick = 0; tick < 50; ++tick) {
    // The loop runs for five seconds in all, but each Q comes 100 ms after the last. The quiet
    // second therefore counts from the latest byte, not from the refusal.
    clockMs += 100;
    ASSERT_EQ(unit.Receive("Q"), "") << "tick " << tick;
  }
  // It closes the port: the next session is answered.
  unit.Hangup();
  EXPECT_EQ(unit.Receive("Q10*Q"), "AA");

  // Without news of the close, a line quiet for a second ends the exchange.
  EXPECT_EQ(unit.Receive("E45Q"), "");
  // One millisecond short of the limit. The unanswered Q that follows starts the count again, so a
  // full 1000 ms is needed after it.
  clockMs += 999;
  EXPECT_EQ(unit.Receive("Q"), "");
  clockMs += 1000;
  EXPECT_EQ(unit.Receive("Q"), "A");

  // A command taken after a refused one is answered as usual.
  EXPECT_EQ(unit.Receive("xyzQ"), "");
  EXPECT_EQ(unit.Receive("10*Q"), "A");
}

struct FaultCase {
  const char* name;
  // The table's braces fill this in the order silent, noise, reply length, unanswered repeats.
  Faults faults;
  std::string bytes;
  std::string reply;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public UnitFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, ChangesTheAnswer) {
  UnitOptions options;
  options.faults = GetParam().faults;
  // One known signal makes the reply exact: DAT, twelve digits and the line end are 17 characters,
  // so a limit of 7 leaves DAT0102 and a limit of 100 cuts nothing.
  options.learnable = {"0102030405FF"};
  Unit unit = MakeUnit(options);
  EXPECT_EQ(unit.Receive(GetParam().bytes), GetParam().reply);
}

// Noise puts three characters before each A. With unanswered repeats, QQQ yields one A, and the
// command 10* lets the next QQ yield one more.
const FaultCase kFaults[] = {
    {"SilentHandshake", {true, 0, {}}, "QQ", ""},
    {"SilentInformation", {true, 0, {}}, "I", ""},
    {"SilentSignal", {true, 0, {}}, "L99D199", ""},
    {"Noise", {false, 3, {}}, "QQ", "???A???A"},
    {"CutInformation", {false, 0, 7}, "I", "ZEKU-17"},
    // Seven letters and digits: one short of what the PC accepts.
    {"CutSignal", {false, 0, 7}, "L99D199", "DAT0102"},
    {"CutLongerThanReply", {false, 0, 100}, "L99D199", "DAT0102030405FF\r\n"},
    // Each command opens a new handshake; its repeats stay unanswered.
    {"UnansweredRepeats", {false, 0, {}, true}, "QQQ10*QQ", "AA"},
    {"UnansweredRepeatsAroundAReply", {false, 0, 7, true}, "QQIQQ", "AZEKU-17A"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitTest, UnansweredRepeatsEndWithTheExchange) {
  UnitOptions options;
  options.faults.unansweredRepeats = true;
  Unit unit = MakeUnit(options);
  // The second Q is a repeat. The clock does not move here, so only Hangup() can make the next Q
  // count as new.
  EXPECT_EQ(unit.Receive("QQ"), "A");
  // The PC closes the port after a time-out: the next session is answered.
  unit.Hangup();
  EXPECT_EQ(unit.Receive("QQ"), "A");
  // Without news of the close, a line quiet for a second ends the exchange.
  clockMs += 1000;
  EXPECT_EQ(unit.Receive("Q"), "A");
}

TEST_F(UnitTest, SilentUnitStillTakesCommands) {
  UnitOptions options;
  options.faults.silent = true;
  Unit unit = MakeUnit(options);
  // The fault holds back answers only. The password closes at its fourth digit and is stored as
  // usual.
  unit.Receive("QP2222Q");
  EXPECT_EQ(unit.State().password, "2222");
}

TEST_F(UnitTest, InformationReplyFromAFileIsSentVerbatim) {
  UnitOptions options;
  // The length of 11 counts the embedded zero byte, which would otherwise end the text after ANY.
  options.infoReply = std::string("ANY\0THING\r\n", 11);
  Unit unit = MakeUnit(options);
  EXPECT_EQ(unit.Receive("QIQ"), "A" + *options.infoReply + "A");
}

TEST_F(UnitTest, OverlongCommandIsRefusedWithoutKeepingItAll) {
  Unit unit = MakeUnit();
  // The filler is made of valid hex digits, so the length is the reason for the refusal.
  std::string huge = "U05" + std::string(CommandReader::kMaxCommand * 2, 'A') + "FFQ";
  EXPECT_EQ(unit.Receive(huge), "");
  EXPECT_TRUE(unit.State().memories[5].empty());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(R"("error":"too long")"), std::string::npos);
  // Leaves 200 characters for the line's other fields, so a log line with the whole command, twice
  // the limit, would fail.
  EXPECT_LT(log[0].size(), CommandReader::kMaxCommand + 200);
}

// Long commands go into the reader as whole runs: at the reader's limit they
// must end as they would byte by byte, the last byte kept or the command refused.
TEST_F(UnitTest, CommandsAtTheReadersLimitEndAsByteByByte) {
  const std::size_t kSizes[] = {CommandReader::kMaxCommand - 1, CommandReader::kMaxCommand,
                                CommandReader::kMaxCommand + 1};
  for (std::size_t size : kSizes) {
    for (const std::string& start : {std::string("U05"), std::string("U99"), std::string("x")}) {
      // Two characters are set aside for the FF, so that the body is exactly `size` long.
      std::string body = start + std::string(size - start.size() - 2, '1') + "FF";
      // Only the first U99 body gets 99# and so becomes an upload that sends. The second body of
      // the burst ends at the Q.
      std::string burst = body + (start == "U99" ? "99#" : "") + "QIQ" + body + "Q";
      const FedTwice fed = FeedTwice(burst);
      EXPECT_EQ(fed.byteReply, fed.oneReply) << start << " " << size;
      EXPECT_EQ(log, fed.oneLog) << start << " " << size;
      EXPECT_EQ(fed.byByte, fed.inOne) << start << " " << size;
      const std::size_t first = size + (start == "U99" ? 3 : 0);
      // Each comparison adds 0 or 1. For U99 at one below the limit, the first command is two over
      // it and the second fits, which makes one; at one above the limit both are too long, which
      // makes two.
      const std::size_t overlong = (first > CommandReader::kMaxCommand) + (size > CommandReader::kMaxCommand);
      EXPECT_EQ(LogWith("too long").size(), overlong) << start << " " << size;
    }
  }
}

}  // namespace
}  // namespace zecon::sim::test
