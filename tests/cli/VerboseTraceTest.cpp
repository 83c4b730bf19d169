// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli -v against the simulated unit on a pseudo-terminal: every byte
// that went to the unit and came back is a line on standard error with its
// time, the commands the unit took among them; -q with -v is refused before
// anything is sent.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "CliRun.h"
#include "CliSession.h"
#include "WireTrace.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/SimProcess.h"

namespace zecon {
namespace {

using Direction = PosixSerialPort::TDirection;

// The bytes of a quoted chunk, its escapes read back (the reverse of
// QuotedBytes, so that a test compares bytes, not their look).
std::string Unquote(const std::string& quoted) {
  std::string bytes;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      bytes += quoted[i];
      continue;
    }
    const char e = quoted[++i];
    if (e == 'x') {
      bytes += static_cast<char>(std::stoi(quoted.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    }
  }
  return bytes;
}

struct Chunk {
  long long ms;
  char arrow;  // '>' to the unit, '<' from it
  std::string bytes;
};

// The trace's lines of standard error, in order; any other line (a progress
// message) is passed over, a line that looks like the trace but is not
// quite fails the test.
std::vector<Chunk> Trace(const std::string& err) {
  static const std::regex line(R"(zecon-cli: (\d+)\.(\d{3}) ([<>]) ("(?:[^"\\]|\\.)*"))");
  std::vector<Chunk> chunks;
  std::istringstream in(err);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) {
      chunks.push_back({std::stoll(m[1]) * 1000 + std::stoll(m[2]), m[3].str()[0], Unquote(m[4])});
    } else {
      EXPECT_EQ(text.find(" > \""), std::string::npos) << text;
      EXPECT_EQ(text.find(" < \""), std::string::npos) << text;
    }
  }
  return chunks;
}

// What went one way, the chunks joined.
std::string Joined(const std::vector<Chunk>& chunks, char arrow) {
  std::string bytes;
  for (const Chunk& c : chunks)
    if (c.arrow == arrow) bytes += c.bytes;
  return bytes;
}

class VerboseTrace : public ::testing::Test {
 protected:
  // `simArgs`: the unit's own (paced at 9600 baud unless told).
  void Start(std::vector<std::string> simArgs = {}) {
    simArgs.insert(simArgs.end(), {"--log", dir.File("unit.log")});
    sim = std::make_unique<test::SimProcess>(simArgs);
    ASSERT_TRUE(sim->Running()) << sim->Error();
    run.env.Ticks = cli::CliSession::RealTicks;
  }
  test::CliResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", dir.File("ZeCon.ini"), "--port", sim->TerminalPath()});
    return run(args);
  }
  std::vector<std::string> Commands() { return test::SimLogCommands(dir.File("unit.log")); }

  test::TempDir dir;
  std::unique_ptr<test::SimProcess> sim;
  test::CliRun run;
};

// Each command: its handshake's "Q" and the unit's "A", then the command
// itself as one line, exactly as the unit took it; -v before or after the
// subcommand.
TEST_F(VerboseTrace, EachCommandTheUnitTookIsALineBetweenTheHandshakesWithTheirAnswers) {
  Start({"--no-pace"});
  const struct {
    std::vector<std::string> args;
    const char* command;  // as the unit's log has it
  } rows[] = {
      {{"-v", "send", "--code", "12*"}, "12*"},
      {{"set", "answer", "8", "--verbose"}, "E008"},
      {{"transfer", "-v", "--memory", "7", "--signal", "2010FF"}, "U072010FF"},
  };
  for (const auto& row : rows) {
    const std::size_t before = Commands().size();
    const test::CliResult r = Run(row.args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Commands().size(), before + 1) << r.err;
    EXPECT_EQ(Commands().back(), row.command);
    const std::vector<Chunk> trace = Trace(r.err);
    ASSERT_GE(trace.size(), 3u) << r.err;
    EXPECT_EQ(trace[0].arrow, '>') << r.err;
    EXPECT_EQ(trace[0].bytes, "Q") << r.err;
    EXPECT_EQ(trace[1].arrow, '<') << r.err;
    EXPECT_EQ(trace[1].bytes, "A") << r.err;
    EXPECT_EQ(trace[2].arrow, '>') << r.err;
    EXPECT_EQ(trace[2].bytes, row.command) << r.err;
    // Every chunk sent is a "Q" or the command; the unit said only "A".
    for (const Chunk& c : trace) {
      if (c.arrow == '>') {
        EXPECT_TRUE(c.bytes == "Q" || c.bytes == row.command) << r.err;
      } else {
        EXPECT_EQ(c.bytes, "A") << r.err;
      }
    }
    EXPECT_EQ(r.out.find("zecon-cli:"), std::string::npos) << "the trace is on standard error only";
  }
}

// A reply of every kind of byte, paced at 9600 baud so that it comes over
// several passes: the lines read back to the unit's bytes exactly, their
// times grow with the line's pace, and the unit's wait after the reply (ten
// ticks before the closing handshake) shows as a second.
TEST_F(VerboseTrace, AReplyOfAnyBytesReadsBackExactlyWithTimesOfTheLinesPace) {
  std::string reply = "DATE 2024/01/02 TUE 03:04:05\r\nPASSWORD 1234\r\n";
  reply += "TAB\tESC\x1b DEL\x7f quote\" backslash\\ CP932 \x93\xfa\x95\x74 high\xff\r\n";
  for (int i = 0; i < 8; ++i) reply += "RATIO +1 WAIT 0.5 RING TIME 08 ADJUST TIME = +0.0SEC\r\n";
  test::WriteBytes(dir.File("reply.txt"), reply);
  Start({"--info-reply", dir.File("reply.txt")});
  const test::CliResult r = Run({"info", "-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Commands(), std::vector<std::string>{"I"});
  const std::vector<Chunk> trace = Trace(r.err);
  EXPECT_EQ(Joined(trace, '<'), "A" + reply + "A") << r.err;
  // Sent: the handshake's "Q"s, "I", and those of the closing handshake.
  std::string sent = Joined(trace, '>');
  ASSERT_NE(sent.find('I'), std::string::npos) << r.err;
  EXPECT_EQ(sent.find_first_not_of('Q', sent.find('I') + 1), std::string::npos) << r.err;
  EXPECT_EQ(sent.substr(0, sent.find('I')).find_first_not_of('Q'), std::string::npos) << r.err;

  std::size_t replyLines = 0, lastReplyLine = 0, closingQ = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(trace[i].ms, trace[i - 1].ms) << r.err;
    }
    if (trace[i].arrow == '<' && trace[i].bytes != "A") ++replyLines, lastReplyLine = i;
    if (trace[i].arrow == '>' && trace[i].bytes == "Q" && lastReplyLine != 0 && closingQ == 0) closingQ = i;
  }
  // About 600 bytes at 960 a second: over half a second, in several passes.
  EXPECT_GE(replyLines, 3u) << r.err;
  ASSERT_NE(closingQ, 0u) << r.err;
  EXPECT_LT(trace.front().ms, 1000) << "times count from the start: " << r.err;
  EXPECT_GE(trace[closingQ].ms - trace[lastReplyLine].ms, 900) << r.err;
}

// -q and -v together are refused whatever their order and place, with
// status 1, and nothing goes to the unit.
TEST_F(VerboseTrace, QuietWithVerboseIsRefusedAndNothingIsSent) {
  Start({"--no-pace"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-q", "-v", "send", "--code", "12*"},
        {"send", "--code", "12*", "--verbose", "--quiet"},
        {"-v", "set", "password", "1234", "-q"}}) {
    const test::CliResult r = Run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "zecon-cli: -q (--quiet) and -v (--verbose) cannot be given together\n");
  }
  EXPECT_TRUE(Commands().empty());
  run.env.Lang = cli::Language::Japanese;
  const test::CliResult japanese = Run({"-qv", "info"});
  EXPECT_EQ(japanese.status, 1);
  EXPECT_EQ(japanese.err, "zecon-cli: -q (--quiet) と -v (--verbose) は同時に指定できません\n");
  EXPECT_TRUE(Commands().empty());
}

// The line's form: the time with milliseconds, the direction, the bytes as
// strace shows them.
TEST(WireTrace, LinesShowTheTimeTheDirectionAndEveryByteReadably) {
  using std::chrono::milliseconds;
  const struct {
    long long ms;
    Direction direction;
    std::string bytes;
    const char* line;
  } rows[] = {
      {0, Direction::Written, "Q", R"(zecon-cli: 0.000 > "Q")"},
      {1234, Direction::Read, "A", R"(zecon-cli: 1.234 < "A")"},
      {61005, Direction::Written, "U99 2010FF99#", R"(zecon-cli: 61.005 > "U99 2010FF99#")"},
      {7, Direction::Read, "a\r\n\t\"\\b", R"(zecon-cli: 0.007 < "a\r\n\t\"\\b")"},
      {7, Direction::Read, std::string("\0\x1b\x7f\x93\xfa\xff", 6), R"(zecon-cli: 0.007 < "\x00\x1b\x7f\x93\xfa\xff")"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(cli::TraceLine(milliseconds(row.ms), row.direction, row.bytes), row.line) << row.line;
}

// Writes are lines of their own; reads one after the other are one line,
// ended by a write or Flush, at the time of their first byte.
TEST(WireTrace, ReadsAreJoinedUntilAWriteOrAFlush) {
  std::ostringstream err;
  const auto start = cli::TWireTrace::Clock::now();
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  {
    cli::TWireTrace trace(err, start);
    trace.Bytes(Direction::Written, "Q", at(0));
    trace.Bytes(Direction::Written, "I", at(1));
    trace.Bytes(Direction::Read, "A", at(100));
    trace.Bytes(Direction::Read, "B", at(101));
    trace.Bytes(Direction::Written, "Q", at(102));
    trace.Bytes(Direction::Read, "C", at(200));
    trace.Flush();
    trace.Bytes(Direction::Read, "D", at(300));
    trace.Bytes(Direction::Read, "", at(301));
  }
  EXPECT_EQ(err.str(),
            "zecon-cli: 0.000 > \"Q\"\n"
            "zecon-cli: 0.001 > \"I\"\n"
            "zecon-cli: 0.100 < \"AB\"\n"
            "zecon-cli: 0.102 > \"Q\"\n"
            "zecon-cli: 0.200 < \"C\"\n"
            "zecon-cli: 0.300 < \"D\"\n");
}

}  // namespace
}  // namespace zecon
