// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli against a simulated unit that answers "I" with crafted bytes:
// a reply with nothing recognisable is a failure that leaves the timer file
// as it was, a cut reply says so, and the unit's bytes never reach the
// terminal as control characters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include "CliRun.h"
#include "CliSession.h"
#include "TerminalText.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/SimProcess.h"

namespace zecon {
namespace {

// Two parameterised suites share one path: each row's reply is written to a temporary file, a
// simulator process is started to answer with it, and the command line tool is run against that
// simulator's terminal. The first suite compares status, message fragments and the timer file; the
// second runs the tool twice to compare one setting as JSON and as text. The simulator has to be
// running before its terminal path goes into the arguments. A last test calls the escaping
// function directly, with no simulator.
const char* const kSchedule = "07:30 10ROM 毎日\n";

// The opening lines are 35 bytes and each timer line is 19, so the loop stops after 167 of them at
// 3208 bytes, past the 3000 that the rows name as the limit. Keep the total above that limit, or
// the rows about a cut reply test nothing.
std::string LongReply() {
  std::string reply = "DATE 1996/05/12 X 21:05:33\r\nTIMER\r\n";
  while (reply.size() < 3200) reply += "DAILY 06:00 02RAM\r\n";
  return reply;
}

struct ReplyRow {
  const char* name;
  std::string reply;                // what the unit answers to "I"
  std::vector<std::string> args;    // "@sched.txt" is a timer file holding kSchedule
  int status;
  const char* err;                  // part of standard error
  const char* out;                  // part of standard output
  // nullopt means the file is not compared, while an empty string demands that it was emptied.
  std::optional<std::string> file;  // the timer file afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyRow. Without it a failure would dump the row's raw bytes.
void PrintTo(const ReplyRow& row, std::ostream* os) { *os << row.name; }

class InfoReplyCli : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(InfoReplyCli, StatusMessageAndTimerFile) {
  const ReplyRow& row = GetParam();
  test::TempDir dir;
  test::WriteBytes(dir.File("reply.txt"), row.reply);
  test::WriteBytes(dir.File("sched.txt"), kSchedule);
  test::SimProcess sim({"--no-pace", "--info-reply", dir.File("reply.txt")});
  ASSERT_TRUE(sim.Running()) << sim.Error();
  test::CliRun cli;
  cli.env.Ticks = cli::CliSession::RealTicks;
  std::vector<std::string> args = {"--config", dir.File("ZeCon.ini"), "--port", sim.TerminalPath()};
  // A leading @ is replaced by the temporary directory, which the static table cannot know:
  // @sched.txt becomes the path of sched.txt in dir.
  for (std::string a : row.args) args.push_back(a[0] == '@' ? dir.File(a.substr(1)) : a);
  const test::CliResult r = cli(args);
  EXPECT_EQ(r.status, row.status) << r.err;
  // An empty fragment is found at position 0, so a row with "" here accepts any text; it does not
  // ask for silence. The same holds for standard output below.
  EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";
  if (row.file) { EXPECT_EQ(test::ReadBytes(dir.File("sched.txt")), *row.file); }
}

// Must stay above kReplyRows, which copies it during initialisation; objects in one source file
// are initialised in order of definition.
const std::string kNoise = "\x8f\x02\xff random bytes\r\n\x1b[2J no keyword";

// The same cut reply has two outcomes: info still succeeds with status 0 and a warning, but timer
// get fails with 3 and keeps the file. A complete reply without TIMER is different again: it
// succeeds and empties the file.
const ReplyRow kReplyRows[] = {
    {"NoiseIsNoInformation", kNoise, {"info"}, 3, "the unit's reply holds neither settings nor timer data", "", std::nullopt},
    {"NoiseAsJsonIsNoInformation", kNoise, {"info", "--json"}, 3, "holds neither settings nor timer data", "", std::nullopt},
    {"NoiseLeavesTheTimerFile", kNoise, {"timer", "get", "@sched.txt"}, 3, "holds neither settings nor timer data",
     "", kSchedule},
    {"SettingsWithoutTimerEmptyTheSchedule", "DATE 1996/05/12 X 21:05:33\r\n", {"timer", "get", "@sched.txt"}, 0,
     "", "", ""},
    {"ACutReplyStillShowsTheSettings", LongReply(), {"info"}, 0,
     "the unit's reply was longer than 3000 bytes; the rest was cut off", "date\t1996/05/12\n", std::nullopt},
    {"ACutReplyLeavesTheTimerFile", LongReply(), {"timer", "get", "@sched.txt"}, 3,
     "longer than 3000 bytes and was cut; its timer data was not read", "", kSchedule},
    {"ControlBytesAreShownEscaped",
     "DATE 1996/05/12 X 21:05:33\r\nPASSWORD 12\x1b[31m34\r\nWAIT \x1b]0;title\x07\r\nTIMER\r\n"
     "DAILY 06:00 0\x1b" "RAM\r\n",
     {"info"}, 0, "", "password\t12\\x1b[31m34\n", std::nullopt},
    {"ControlBytesInTimerLinesAreShownEscaped", "TIMER\r\nDAILY 06:00 0\x1bRAM\r\n", {"timer", "get"}, 0, "",
     "06:00 0\\x1bRAM 毎日\n", std::nullopt},
};

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Replies, InfoReplyCli, ::testing::ValuesIn(kReplyRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InfoReplyCliJson, ControlBytesOfTheReplyAreEscapedByJson) {
  test::TempDir dir;
  test::WriteBytes(dir.File("reply.txt"), "PASSWORD 12\x1b[31m34\r\n");
  test::SimProcess sim({"--no-pace", "--info-reply", dir.File("reply.txt")});
  ASSERT_TRUE(sim.Running()) << sim.Error();
  test::CliRun cli;
  cli.env.Ticks = cli::CliSession::RealTicks;
  const test::CliResult r = cli({"--config", dir.File("ZeCon.ini"), "--port", sim.TerminalPath(), "info", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  // JSON carries the escape byte as an escape sequence, so the raw output lacks it and parsing
  // brings it back.
  EXPECT_EQ(nlohmann::json::parse(r.out)["password"], "12\x1b[31m34") << "the value itself is kept";
}

// A number of the reply keeps every digit in JSON: as a number where one of
// JSON's integers or a double holds it exactly, else as the unit's text. The
// text output shows the bytes as they came.
struct NumberRow {
  const char* name;
  const char* reply;  // a line of the unit's reply to "I"
  const char* key;    // the setting it fills
  // Quotation marks inside the string tell text from number: 1e999 is expected in quotes, 0.5
  // without.
  const char* json;   // that setting in the JSON output, as printed
  const char* text;   // its line of the text output
};

void PrintTo(const NumberRow& row, std::ostream* os) { *os << row.name; }

class InfoReplyNumbers : public ::testing::TestWithParam<NumberRow> {};

TEST_P(InfoReplyNumbers, KeepEveryDigit) {
  const NumberRow& row = GetParam();
  test::TempDir dir;
  test::WriteBytes(dir.File("reply.txt"), std::string("DATE 1996/05/12 X 21:05:33\r\n") + row.reply + "\r\n");
  test::SimProcess sim({"--no-pace", "--info-reply", dir.File("reply.txt")});
  ASSERT_TRUE(sim.Running()) << sim.Error();
  test::CliRun cli;
  cli.env.Ticks = cli::CliSession::RealTicks;
  const std::vector<std::string> port = {"--config", dir.File("ZeCon.ini"), "--port", sim.TerminalPath()};
  std::vector<std::string> args = port;
  args.insert(args.end(), {"info", "--json"});
  const test::CliResult r = cli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // Checked before parsing, because parse throws on malformed input and would hide the output.
  ASSERT_TRUE(nlohmann::json::accept(r.out)) << r.out;
  // A bare 18446744073709551616 would be parsed as a double and dumped rounded, so it could not
  // match the quoted digits the row expects.
  EXPECT_EQ(nlohmann::json::parse(r.out)[row.key].dump(), row.json) << r.out;

  // Starting again from port drops --json; the same simulator answers this second run.
  args = port;
  args.push_back("info");
  const test::CliResult t = cli(args);
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find(std::string(row.key) + "\t" + row.text + "\n"), std::string::npos) << t.out;
}

// The integer rows sit on both sides of the 64-bit limits: 18446744073709551615 stays a number and
// one more becomes text. The value -0.3 has no exact binary form but prints back unchanged, so it
// stays a number, while 23 decimals would not survive. JSON has no infinity or NaN, hence text.
const NumberRow kNumberRows[] = {
    {"WholeBeyondDoublePrecision", "WAIT 12345678901234567891", "wait", "12345678901234567891",
     "12345678901234567891"},
    {"LargestUnsigned", "WAIT 18446744073709551615", "wait", "18446744073709551615", "18446744073709551615"},
    {"OneBeyondTheLargestUnsigned", "WAIT 18446744073709551616", "wait", "\"18446744073709551616\"",
     "18446744073709551616"},
    {"LeastSigned", "WAIT -9223372036854775808", "wait", "-9223372036854775808", "-9223372036854775808"},
    {"OneBelowTheLeastSigned", "WAIT -9223372036854775809", "wait", "\"-9223372036854775809\"",
     "-9223372036854775809"},
    {"ManyDigitsBeyondAnyInteger", "RING TIME 123456789012345678901234567890", "answer",
     "\"123456789012345678901234567890\"", "123456789012345678901234567890"},
    {"LeadingZerosAreNoDigitsLost", "RING TIME 00000000000000000000000000000008", "answer", "8",
     "00000000000000000000000000000008"},
    {"ExponentBeyondEveryInteger", "ADJUST TIME = 1e19SEC", "adjust", "1e+19", "1e19"},
    {"ExponentBeyondEveryDouble", "WAIT 1e999", "wait", "\"1e999\"", "1e999"},
    {"ExponentBelowEveryDouble", "WAIT 1e-999", "wait", "\"1e-999\"", "1e-999"},
    {"DecimalWithMoreDigitsThanADouble", "WAIT 0.12345678901234567890123", "wait",
     "\"0.12345678901234567890123\"", "0.12345678901234567890123"},
    {"DecimalADoubleHolds", "WAIT 0.5", "wait", "0.5", "0.5"},
    {"SignedCorrection", "ADJUST TIME = -0.3SEC", "adjust", "-0.3", "-0.3"},
    {"InfinityIsText", "WAIT inf", "wait", "\"inf\"", "inf"},
    {"NotANumberIsText", "WAIT nan", "wait", "\"nan\"", "nan"},
};

INSTANTIATE_TEST_SUITE_P(Replies, InfoReplyNumbers, ::testing::ValuesIn(kNumberRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ForTerminal, ControlCharactersAndBytesThatAreNoUtf8AreWrittenOut) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"1996/05/12", "1996/05/12"},
      {"毎週日曜", "毎週日曜"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"\t\r\n\x7f", "\\x09\\x0d\\x0a\\x7f"},
      {"\xc2\x9b" "31m", "\\u009b31m"},           // C1 CSI
      {"\xc2\xa0", "\xc2\xa0"},                  // no-break space is text
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xe6\xaf", "\\xe6\\xaf"},              // a character cut short
      {"\xc0\x80", "\\xc0\\x80"},              // overlong NUL
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"C:\\path", "C:\\path"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ForTerminal(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zecon
