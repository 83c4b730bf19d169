// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli as scripts use it, against the simulated unit on a pseudo-terminal:
// "list", the JSON of every subcommand, and "timer get -" piped into "timer put -".
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "CliSession.h"
#include "core/files/WholeFile.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/SimProcess.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

using nlohmann::json;

// Drives the subcommands through one fixture that joins a simulated unit process, a settings file
// and a registry of eight entries. Run puts the shared global options in front of a test's
// arguments, and RunJson adds --json and parses what comes back. What reached the unit is read
// from its log through Commands, independently of what the command line claims. The unit and the
// run object live for a whole test, so state such as a stored schedule carries over from one call
// to the next.
class ScriptingCli : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--no-pace", "--log", dir.File("unit.log")});
    ASSERT_TRUE(sim->Running()) << sim->Error();
    // The File key leads the runs to the registry, as Run passes no --registry option.
    test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=1\r\nFile=" + dir.File("reg.txt") + "\r\n");
    // The order matters, because the list test addresses entries by position. The set covers a key
    // with both CODE and DATA, two entries on one user button, and numbers 77 and 99, for which a
    // null caption is expected.
    test::WriteBytes(dir.File("reg.txt"),
                     "SONY TV1 1 CODE One 01*\r\n"
                     "SONY TV2 1 CODE Power 10*\r\n"
                     "SONY TV2 1 DATA Power 2010FF\r\n"
                     "SONY TV2 77 CODE Nowhere 11*\r\n"
                     "SONY USER 2 CODE Light 13*\r\n"
                     "SONY USER 2 CODE Lamp 14*\r\n"
                     "SONY VTR2 2 CODE Rew 15*\r\n"
                     "SONY VTR2 99 CODE Kept 16*\r\n");
    run.env.Ticks = cli::CliSession::RealTicks;
  }
  test::CliResult Run(std::vector<std::string> args) {
    // The global options go before the subcommand, and -q keeps notes out of the output that the
    // tests compare.
    args.insert(args.begin(), {"--config", dir.File("ZeCon.ini"), "--port", sim->TerminalPath(), "-q"});
    return run(args);
  }
  json RunJson(std::vector<std::string> args) {
    args.push_back("--json");
    const test::CliResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw, so a
    // comparison in the test fails with a readable message.
    return json::parse(r.out, nullptr, false);
  }
  // The "cmd" of every command the unit took, in order; only those of a kind when given.
  std::vector<std::string> Commands(const std::string& kind = {}) {
    return test::SimLogCommands(dir.File("unit.log"), kind);
  }

  // Declared before the unit so that it is destroyed after it: the unit's log lies in this folder.
  test::TempDir dir;
  std::unique_ptr<test::SimProcess> sim;
  test::CliRun run;
};

TEST_F(ScriptingCli, ListGivesEveryEntryWithThePanelsCaption) {
  const json list = RunJson({"list"});
  ASSERT_TRUE(list["buttons"].is_array()) << list;
  // Checked fatally, since the lines below index up to position 7.
  ASSERT_EQ(list["buttons"].size(), 8u);
  EXPECT_EQ(list["buttons"][0], json({{"maker", "SONY"}, {"category", "TV1"}, {"number", 1}, {"kind", "CODE"},
                                      {"comment", "One"}, {"caption", "１"}, {"code", "01*"}}));
  auto caption = [&](std::size_t at) { return list["buttons"][at]["caption"]; };
  EXPECT_EQ(caption(1), "電源");
  EXPECT_EQ(list["buttons"][2]["kind"], "DATA");
  EXPECT_EQ(list["buttons"][2]["code"], nullptr);
  EXPECT_EQ(caption(3), nullptr) << "TV2 77 is on no panel";
  // A user button shows the comment of its first entry in list order, for both entries.
  EXPECT_EQ(list["buttons"][4]["comment"], "Lamp");
  EXPECT_EQ(caption(4), "Lamp");
  EXPECT_EQ(caption(5), "Lamp");
  EXPECT_EQ(caption(6), "巻戻し") << "a picture button goes by its picture's name";
  EXPECT_EQ(caption(7), nullptr) << "save-only";

  const test::CliResult text = Run({"list"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("SONY\tTV2\t1\tCODE\tPower\t電源\n"), std::string::npos) << text.out;
  // A missing caption is null in JSON but an empty last field here, so the tab before it stays and
  // the column count is constant.
  EXPECT_NE(text.out.find("SONY\tTV2\t77\tCODE\tNowhere\t\n"), std::string::npos) << text.out;
  EXPECT_TRUE(Commands().empty()) << "list does not ask the unit";
}

// A line the window shows but no button can be made of: a number word that
// is no number. list shows it, its number as a text and without caption;
// a press by caption passes it over; a press by number does not reach it.
TEST_F(ScriptingCli, AHandMadeLineIsListedAndPassedOverByAPressByCaption) {
  test::WriteBytes(dir.File("reg.txt"),
                   "U USER 1 CODE One 01*\r\n"
                   "U USER x CODE X 02*\r\n");
  const json list = RunJson({"list"});
  ASSERT_EQ(list["buttons"].size(), 2u) << list;
  EXPECT_EQ(list["buttons"][0]["number"], 1);
  EXPECT_EQ(list["buttons"][0]["caption"], "One");
  EXPECT_EQ(list["buttons"][1], json({{"maker", "U"}, {"category", "USER"}, {"number", "x"}, {"kind", "CODE"},
                                      {"comment", "X"}, {"caption", nullptr}, {"code", "02*"}}));
  const test::CliResult text = Run({"list"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "U\tUSER\t1\tCODE\tOne\tOne\nU\tUSER\tx\tCODE\tX\t\n");

  const test::CliResult sent = Run({"send", "U", "USER", "One"});
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_EQ(Commands(), std::vector<std::string>{"01*"});
  const test::CliResult none = Run({"send", "U", "USER", "X"});
  EXPECT_EQ(none.status, 1) << none.err;
  EXPECT_NE(none.err.find("USER"), std::string::npos) << none.err;
  EXPECT_EQ(Commands().size(), 1u) << "the hand-made line is no button";
}

TEST_F(ScriptingCli, EverySubcommandThatActsSaysWhatItDidInTypedJson) {
  const json send = RunJson({"send", "SONY", "TV", "電源", "--count", "2"});
  EXPECT_EQ(send, json({{"button", {{"maker", "SONY"}, {"category", "TV2"}, {"number", 1}}},
                        {"kind", "CODE"},
                        {"entry", {{"maker", "SONY"}, {"category", "TV2"}, {"number", 1}, {"kind", "CODE"},
                                   {"comment", "Power"}, {"code", "10*"}}},
                        {"presses", 2},
                        {"status", 0}}));
  // A DATA entry with its signal text, as the file holds it (not the slot
  // number the line has in memory).
  EXPECT_EQ(RunJson({"send", "SONY", "TV2", "1", "--first", "data"})["entry"],
            json({{"maker", "SONY"}, {"category", "TV2"}, {"number", 1}, {"kind", "DATA"}, {"comment", "Power"},
                  {"signal", "2010FF"}}));
  EXPECT_EQ(RunJson({"send", "--code", "12*"}), json({{"code", "12*"}, {"presses", 1}, {"status", 0}}));
  EXPECT_EQ(RunJson({"set", "answer", "8"}),
            json({{"setting", "answer"}, {"value", "8"}, {"sent", "08"}, {"status", 0}}));
  EXPECT_EQ(RunJson({"transfer", "--memory", "7", "--signal", "2010FF"}),
            json({{"memory", 7}, {"signal", "2010FF"}, {"status", 0}}));

  test::WriteBytes(dir.File("timer.txt"), "07:30 10ROM 毎日\n21:00 05RAM 月～金\n");
  const json put = RunJson({"timer", "put", dir.File("timer.txt")});
  EXPECT_EQ(put, json({{"timer",
                        {{{"time", "07:30"}, {"code", "10ROM"}, {"day", "毎日"}},
                         {{"time", "21:00"}, {"code", "05RAM"}, {"day", "月～金"}}}},
                       {"status", 0}}));
  EXPECT_EQ(RunJson({"timer", "get"})["timer"], put["timer"]);
  const json saved = RunJson({"timer", "get", dir.File("got.txt")});
  EXPECT_EQ(saved["file"], dir.File("got.txt"));
  EXPECT_EQ(saved["status"], 0);

  // The settings that are numbers are numbers; the date, the time and the password texts.
  const json info = RunJson({"info"});
  EXPECT_TRUE(info["date"].is_string()) << info;
  EXPECT_TRUE(info["time"].is_string()) << info;
  EXPECT_TRUE(info["password"].is_string()) << info;
  EXPECT_EQ(info["answer"], 8) << info;
  for (const char* key : {"adjust", "wait", "ratio"}) EXPECT_TRUE(info[key].is_number()) << key << ": " << info;
  EXPECT_EQ(info["timer"], put["timer"]);

  EXPECT_EQ(RunJson({"timer", "clear"}), json({{"timer", json::array()}, {"status", 0}}));
}

// The registry's words are split at spaces: a comment with spaces is stored
// with "_" and the command says so (under -q too); the caption typed as it
// was given sends the button.
TEST_F(ScriptingCli, ACommentWithSpacesIsStoredWithUnderscoresAndSentByItsTypedCaption) {
  const test::CliResult learned = Run({"learn", "--register", "SONY", "USER", "3", "--comment", "two words"});
  ASSERT_EQ(learned.status, 0) << learned.err;
  EXPECT_EQ(learned.err, "zecon-cli: the comment \"two words\" was registered as two_words (spaces become _)\n");
  const std::string file = test::ReadBytes(dir.File("reg.txt"));
  EXPECT_NE(file.find("SONY USER 3 DATA two_words "), std::string::npos) << file;
  EXPECT_EQ(Run({"learn", "--register", "SONY", "USER", "4", "--comment", "one"}).err, "")
      << "a comment without spaces is stored as typed, without a word";

  const std::size_t before = Commands().size();
  for (const char* typed : {"two words", "two_words"}) {
    const test::CliResult sent = Run({"send", "SONY", "USER", typed});
    EXPECT_EQ(sent.status, 0) << typed << ": " << sent.err;
  }
  EXPECT_EQ(Commands().size(), before + 2) << "each press reached the unit";
}

TEST_F(ScriptingCli, TimerGetToStandardOutputPipesIntoTimerPutFromStandardInput) {
  // A schedule in CP932, as a Windows editor saves it.
  test::WriteBytes(dir.File("timer.txt"), Sjis("06:00 02RAM 毎日\r\n07:30 12ROM 月～金\r\n"));
  ASSERT_EQ(Run({"timer", "put", dir.File("timer.txt")}).status, 0);
  const test::CliResult got = Run({"timer", "get", "-"});
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, "06:00 02RAM 毎日\n07:30 12ROM 月～金\n");
  // Looks in the working directory, where a "-" taken as a file name would have left a file.
  EXPECT_FALSE(std::filesystem::exists("-")) << "no file named -";

  ASSERT_EQ(Run({"timer", "clear"}).status, 0);
  // str replaces the text and rewinds, and clear resets the end-of-file state a previous read may
  // have left. Both are needed whenever the stream is filled again, as further down.
  run.in.str(got.out);
  run.in.clear();
  const test::CliResult put = Run({"timer", "put", "-"});
  ASSERT_EQ(put.status, 0) << put.err;
  // The unit was cleared in between, so an equal schedule can only have come through the pipe.
  EXPECT_EQ(Run({"timer", "get", "-"}).out, got.out);
  const std::vector<std::string> timer = Commands("timer");
  ASSERT_EQ(timer.size(), 2u) << "the file's put and the pipe's";
  EXPECT_EQ(timer[1], timer[0]) << "the piped schedule went out as the file did";
  EXPECT_EQ(Commands("timer_clear").size(), 1u);

  // Over the limit of a timer file, standard input is refused as a file would be.
  run.in.str(std::string(kTimerFileLimit + 1, '\n'));
  run.in.clear();
  const test::CliResult huge = Run({"timer", "put", "-"});
  EXPECT_EQ(huge.status, 4);
  EXPECT_NE(huge.err.find("standard input could not be read: the file is larger than the limit"), std::string::npos)
      << huge.err;
}

}  // namespace
}  // namespace zecon
