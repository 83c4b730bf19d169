// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines with their exit status and output, over a port that never
// answers: every refusal is reported with its reason before anything goes to
// the unit, a silent unit ends in status 3, a port that does not open in 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>

#include "CliRun.h"
#include "CliSession.h"
#include "core/files/WholeFile.h"
#include "support/FakeSerialPort.h"
#include "support/Environment.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Unprivileged.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// One Row becomes one run of ExitStatusAndMessage: CliFixture::Args turns args into a command
// line, CliRun runs it, and the test compares the exit status, parts of both output streams and
// what reached the fake port. Tests that only need Args to build a command line pass a Row too and
// do their own comparing.
struct Row {
  // GoogleTest takes this as the last part of the test's name, so it must be unique in the table
  // and hold letters, digits and underscores only.
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* err;        // part of standard error ("" for none expected)
  const char* out = "";   // part of standard output
  // True only lifts the check that nothing was written; the rows that set it prove the exchange by
  // expecting status 3 and "did not answer".
  bool wire = false;      // something went to the unit
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// With it a failing row is shown by its name instead of a dump of its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// GoogleTest builds a new fixture for each test and each row, so a rewritten registry, a changed
// language or bytes in the port do not carry over to the next one. Several runs inside one test do
// share them.
class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constructor of CliRun replaces the streams, the language, the ticks and the device list
    // but not the port, so this line is what puts the fake one in.
    run.env.Port = &port;
    // Through this settings file, which Args names on each command line, reg.txt is the registry
    // wherever a command gives no --registry of its own.
    test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nFile=" + dir.File("reg.txt") + "\r\n");
    // The rows depend on these entries. TV2 button 1 can be sent, button 3 carries 1200 characters
    // and is refused as too long, and button 4 is left out on purpose for "no send data is
    // registered". Two USER buttons share the caption Light, so that asking for it is ambiguous.
    test::WriteBytes(dir.File("reg.txt"),
                     "SONY TV2 1 CODE Power 10*\r\n"
                     "SONY TV2 2 DATA Vol 2010FF\r\n"
                     "SONY TV2 3 DATA Long " + std::string(1200, 'A') + "\r\n"
                     "SONY USER 1 CODE Light 20*\r\n"
                     "SONY USER 2 CODE Light 21*\r\n");
    test::WriteBytes(dir.File("timer-bad.txt"), "07:30 10ROM 毎日\n24:00 11ROM 毎日\n");
    test::WriteBytes(dir.File("timer-code.txt"), "07:30 10ROM 毎日\r\n07:31 1xROM 毎日\r\n");
    test::WriteBytes(dir.File("timer-day.txt"), "07:30 10ROM 毎年\n");
    test::WriteBytes(dir.File("timer-sjis.txt"), "07:30 10ROM 毎日\n07:30 10ROM " + Sjis("毎日") + "\n");
    // CP932 throughout, and accepted: its row gets as far as asking the unit and ends in status 3
    // rather than 1.
    test::WriteBytes(dir.File("timer-cp932.txt"), Sjis("07:30 10ROM 毎日\r\n07:31 11ROM 月～金\r\n"));
    test::WriteBytes(dir.File("timer-broken.txt"), "07:30 10ROM 毎日\n07:31 11ROM \x81\x20\n");
    test::WriteBytes(dir.File("timer-empty.txt"), "");
    // Not an empty file, but without any timer line. It has to be refused just as the empty one
    // is, or a blank file would wipe the schedule.
    test::WriteBytes(dir.File("timer-blank.txt"), "\r\n\n\r\n");
    std::string many;
    // One more than the 60 lines allowed. Each line is valid by itself, so only the number of them
    // can be the reason for the refusal.
    for (int i = 0; i < 61; ++i) many += "07:30 10ROM 毎日\n";
    test::WriteBytes(dir.File("timer-61.txt"), many);
    // No regular files, and files over the limits (sparse: no disk space).
    ::mkfifo(dir.File("fifo.txt").c_str(), 0600);
    // resize_file needs an existing file, so an empty one is written before it is stretched.
    test::WriteBytes(dir.File("huge.txt"), "");
    // One byte past the limit, 67108864 + 1, which is the smallest size that has to be refused.
    // The row repeats the limit as a number in its message, so a new limit means a new text there.
    std::filesystem::resize_file(dir.File("huge.txt"), kRegistryFileLimit + 1);
    test::WriteBytes(dir.File("timer-huge.txt"), "07:30 10ROM 毎日\n");
    // Again one byte too many, 1048576 + 1. The file starts with a valid timer line, so its size
    // is found at fault and not its beginning.
    std::filesystem::resize_file(dir.File("timer-huge.txt"), kTimerFileLimit + 1);
  }

  // The placeholders of a row: @ is the temporary folder.
  std::vector<std::string> Args(const Row& row) {
    // The settings option goes in front of the subcommand, so each row runs with the fixture's
    // settings file and not with one belonging to the user who runs the tests.
    std::vector<std::string> args = {"--config", dir.File("ZeCon.ini")};
    for (std::string a : row.args) {
      // Only an @ at the start of a word counts: "@none.txt" becomes none.txt in the temporary
      // folder, and "@" alone leaves an empty name, which gives the folder itself. A path joined
      // to its option, as in --registry=@x, would stay as it is. The loop works on copies, since
      // the rows are constant.
      if (!a.empty() && a[0] == '@') a = dir.File(a.substr(1));
      args.push_back(a);
    }
    return args;
  }

  // Members are destroyed in reverse order, so run, whose environment points at port, goes before
  // port does. Keep run last.
  test::TempDir dir;
  test::FakeSerialPort port;
  test::CliRun run;
};

// WithParamInterface adds GetParam to the existing fixture, so the table's rows and the single
// TEST_F cases below share one setup.
class CommandLine : public CliFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(CommandLine, ExitStatusAndMessage) {
  const Row& row = GetParam();
  test::CliResult r = run(Args(row));
  EXPECT_EQ(r.status, row.status) << r.err;
  // A search for a part of the text, since many messages contain the temporary folder's path. An
  // empty string is found in any text, so an empty err or out passes here.
  EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out;
  // The main promise for refused commands: the reason is reported before a single byte is written.
  // Rows with wire set are exempt.
  if (!row.wire) { EXPECT_EQ(port.written, "") << "nothing goes to the unit"; }
  // The search above cannot fail for an empty err, so a failing row that expects no message needs
  // this comparison to demand silence.
  if (row.status != 0 && std::string(row.err).empty()) { EXPECT_EQ(r.err, ""); }
}

// Fields left out at the end of a row take their defaults, an empty out and no wire traffic. A row
// that reaches the unit must therefore write out the empty out before its true, as SilentUnitInfo
// does.
const Row kRows[] = {
    {"Version", {"--version"}, 0, "", "zecon-cli 2.21"},
    {"HelpOfASubcommand", {"set", "--help"}, 0, "", "date|time|adjust|password|answer|wait|ratio"},
    {"NoSubcommand", {}, 1, "zecon-cli: give a subcommand: ports, info,"},
    {"UnknownSubcommand", {"frobnicate"}, 1, "frobnicate"},
    {"SetterNameUnknown", {"set", "colour", "1"}, 1, "colour"},
    {"SendWithoutButtonOrCode", {"send"}, 1, "give either MAKER CATEGORY NUMBER or --code CODE"},
    {"SendCodeMalformed", {"send", "--code", "123"}, 1, "a code is two digits and * or #"},
    {"SendCategoryUnknown", {"send", "SONY", "TV3", "1"}, 1, "the category is one of"},
    {"SendNumberNotANumber", {"send", "SONY", "TV2", "0"}, 1, "the button number is an integer"},
    // A word that is not a number is a caption of the panel.
    {"SendCaptionTheGroupLacks", {"send", "SONY", "TV2", "x"}, 1, "TV2 has no button captioned x (zecon-cli list)"},
    {"SendCaptionOfAnotherPanel", {"send", "SONY", "TV1", "電源"}, 1, "TV1 has no button captioned 電源"},
    {"SendGroupTakesCaptionsOnly", {"send", "SONY", "TV", "1"}, 1, "TV has no button captioned 1"},
    {"SendGroupUnknown", {"send", "SONY", "TV3", "電源"}, 1, "the category is one of"},
    {"SendUserCaptionOfTwoButtons", {"send", "SONY", "USER", "Light"}, 1, "USER has several buttons captioned Light; give its number"},
    {"SendUserCaptionOfAnotherMaker", {"send", "ACME", "USER", "Light"}, 1, "USER has no button captioned Light"},
    {"SendUserCaptionEmpty", {"send", "SONY", "USER", ""}, 1, "USER has no button captioned"},
    {"SendCountZero", {"send", "SONY", "TV2", "1", "--count", "0"}, 1, "--count"},
    {"SendCountNotANumber", {"send", "SONY", "TV2", "1", "--count", "x"}, 1, "--count"},
    {"HelpOfANestedSubcommand", {"help", "timer", "get"}, 0, "", "FILE, or - for standard output"},
    {"HelpOfTheProgram", {"help"}, 0, "", "Subcommands:"},
    {"HelpOfNoSuchSubcommand", {"help", "timer", "frob"}, 1, "there is no subcommand frob"},
    {"HelpDoesNotShowTheCompletionsOwn", {"help", "complete"}, 1, "there is no subcommand complete"},
    {"ListRegistryMissing", {"list", "--registry", "@none.txt"}, 4, "none.txt could not be read"},
    // An input without lines does not clear the schedule: timer clear does.
    {"TimerPutStdinEmpty", {"timer", "put", "-"}, 1, "standard input holds no timer lines (timer clear empties the schedule)"},
    {"TimerPutFileEmpty", {"timer", "put", "@timer-empty.txt"}, 1, "timer-empty.txt holds no timer lines"},
    {"TimerPutOnlyEmptyLines", {"timer", "put", "@timer-blank.txt"}, 1, "timer-blank.txt holds no timer lines"},
    {"TimerPutCp932File", {"timer", "put", "@timer-cp932.txt"}, 3, "did not answer", "", true},
    {"SendMakerTooLong", {"send", "ABCDEFGHIJK", "TV2", "1"}, 1, "at most 10 bytes"},
    {"SendButtonNotRegistered", {"send", "SONY", "TV2", "4"}, 1, "no send data is registered"},
    {"SendMakerCaseCounts", {"send", "sony", "TV2", "1"}, 1, "no send data is registered"},
    {"SendSignalTooLong", {"send", "SONY", "TV2", "3"}, 1, "too long to send"},
    {"SendRegistryMissing", {"send", "SONY", "TV2", "1", "--registry", "@none.txt"}, 4, "none.txt could not be read"},
    {"SendRegistryIsAFolder", {"send", "SONY", "TV2", "1", "--registry", "@"}, 4, "could not be read: Is a directory"},
    {"SendRegistryIsADevice", {"send", "SONY", "TV2", "1", "--registry", "/dev/zero"}, 4, "/dev/zero could not be read: not a regular file"},
    {"SendRegistryIsAFifo", {"send", "SONY", "TV2", "1", "--registry", "@fifo.txt"}, 4, "fifo.txt could not be read: not a regular file"},
    {"SendRegistryOverTheLimit", {"send", "SONY", "TV2", "1", "--registry", "@huge.txt"}, 4, "huge.txt could not be read: the file is larger than the limit of 67108864 bytes"},
    {"LearnRegisterToADevice", {"learn", "--register", "SONY", "TV2", "4", "--registry", "/dev/zero"}, 4, "/dev/zero could not be read: not a regular file"},
    {"PortNameUnknown", {"info", "--port", "COM9"}, 1, "COM1 to COM5 or a device path"},
    {"SetDateMalformed", {"set", "date", "1996/5/12"}, 1, "the date is wrongly given"},
    {"SetTimeMalformed", {"set", "time", "7:05:33"}, 1, "the time is wrongly given"},
    {"SetAdjustOutOfForm", {"set", "adjust", "10.5"}, 1, "from -9.9 to +9.9"},
    {"SetPasswordThreeDigits", {"set", "password", "123"}, 1, "enter four digits"},
    {"SetAnswerEmpty", {"set", "answer", ""}, 1, "'' is not an integer"},
    {"SetAnswerOutOfRange", {"set", "answer", "20"}, 1, "enter 01 to 19"},
    {"SetWaitOutOfRange", {"set", "wait", "1.0"}, 1, "enter 0.1 to 0.9"},
    {"TransferMemoryNotANumber", {"transfer", "--memory", "1a", "--signal", "2010FF"}, 1, "destination memory"},
    {"TransferNotASignal", {"transfer", "--memory", "7", "--signal", "20g0FF"}, 1, "is not a signal text"},
    {"TransferCodeEntry", {"transfer", "--memory", "7", "SONY", "TV2", "1"}, 1, "no data to transfer"},
    {"TransferNothingGiven", {"transfer", "--memory", "7"}, 1, "no data to transfer"},
    {"LearnCorrectionEmpty", {"learn", "--correct", ""}, 1, "'' is not an integer"},
    {"LearnUserWithoutComment", {"learn", "--register", "SONY", "USER", "1"}, 1, "needs a comment"},
    {"LearnCommentTooLong", {"learn", "--register", "SONY", "TV2", "1", "--comment", std::string(11, 'c')}, 1, "the comment holds at most 10 bytes"},
    {"TimerPutBadTime", {"timer", "put", "@timer-bad.txt"}, 1, "line 2: the time is wrong"},
    {"TimerPutBadCode", {"timer", "put", "@timer-code.txt"}, 1, "line 2: the code is wrong"},
    {"TimerPutBadDay", {"timer", "put", "@timer-day.txt"}, 1, "line 1: the day word is wrong"},
    {"TimerPutMixedFile", {"timer", "put", "@timer-sjis.txt"}, 1, "line 1: the day word is wrong"},
    {"TimerPutNeitherUtf8NorCp932", {"timer", "put", "@timer-broken.txt"}, 1, "line 2: not UTF-8 text"},
    {"TimerPutSixtyOne", {"timer", "put", "@timer-61.txt"}, 1, "at most 60 timer lines"},
    {"TimerPutMissingFile", {"timer", "put", "@none.txt"}, 4, "none.txt could not be read"},
    {"TimerPutDevice", {"timer", "put", "/dev/zero"}, 4, "/dev/zero could not be read: not a regular file"},
    // A FIFO is read to its end; without a writer it holds nothing.
    {"TimerPutFifoWithoutWriter", {"timer", "put", "@fifo.txt"}, 1, "fifo.txt holds no timer lines"},
    {"TimerPutTerminal", {"timer", "put", "/dev/tty"}, 4, "/dev/tty could not be read: not a regular file"},
    {"TimerPutFolder", {"timer", "put", "@"}, 4, "could not be read: Is a directory"},
    {"TimerPutOverTheLimit", {"timer", "put", "@timer-huge.txt"}, 4, "timer-huge.txt could not be read: the file is larger than the limit of 1048576 bytes"},
    {"SilentUnitInfo", {"info"}, 3, "did not answer", "", true},
    {"SilentUnitSend", {"send", "SONY", "TV2", "1"}, 3, "did not answer", "", true},
    {"ServeWithoutABroker", {"serve"}, 1, "give --mqtt mqtt://[USER@]HOST[:PORT]"},
    {"ServeWithNoMqttUrl", {"serve", "--mqtt", "http://broker"}, 1, "http://broker is no MQTT URL"},
    {"ServeWithAWildcardPrefix", {"serve", "--mqtt", "mqtt://broker", "--discovery-prefix", "home/#"}, 1,
     "home/# cannot stand in a topic"},
    {"ServeWithANodeIdOfTwoLevels", {"serve", "--mqtt", "mqtt://broker", "--node-id", "a/b"}, 1,
     "a/b cannot stand in a topic"},
    {"ServeWithAMissingPasswordFile", {"serve", "--mqtt", "mqtt://u@broker", "--mqtt-password-file", "@none"}, 4,
     "none could not be read"},
    {"ServeTakesNoPasswordOnTheCommandLine", {"serve", "--mqtt", "mqtt://u@broker", "--mqtt-password", "x"}, 1,
     "--mqtt-password"},
    {"ServeSaysWhichListenersThereAre", {"serve"}, 1, "--lirc [PATH] or --http [ADDR:]PORT"},
    {"ServeWithAPageAddressOfIpv6WithoutBrackets", {"serve", "--http", "::1:8080"}, 1, "::1:8080 is no [ADDR:]PORT"},
    {"ServeWithACertificateWithoutItsKey", {"serve", "--http", "8080", "--http-cert", "@cert.pem"}, 1,
     "give both --http-cert and --http-key"},
    {"ServeWithACertificateButNoPage", {"serve", "--mqtt", "mqtt://broker", "--http-cert", "@cert.pem"}, 1,
     "--http-cert goes with --http"},
    {"ServeWithANewTokenButNoPage", {"serve", "--lirc", "@lirc/lircd", "--http-new-token"}, 1,
     "--http-new-token goes with --http"},
    {"ServeWithALircTcpAddressThatIsNone", {"serve", "--lirc", "@lirc/lircd", "--lirc-listen", "1.2.3:4:"}, 1,
     "1.2.3:4: is no [ADDR:]PORT"},
};

// Without this naming function the tests would be numbered. With it a single row can be chosen by
// a filter such as Rows/CommandLine.ExitStatusAndMessage/Version.
INSTANTIATE_TEST_SUITE_P(Rows, CommandLine, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliFixture, MessagesFollowTheJapaneseLocaleWithTheWindowsTexts) {
  // CliRun hands its environment over anew at each call, so a change made here holds for both runs
  // below.
  run.env.Lang = cli::Language::Japanese;
  // Args reads nothing but the args of the Row. The empty name, the status and the empty err only
  // fill the other fields, and the real expectations follow as separate checks.
  test::CliResult r = run(Args({"", {"set", "date", "96/05/12"}, 1, ""}));
  EXPECT_EQ(r.status, 1);
  // The whole text is compared here, not a part, so a second message or a missing line end would
  // fail too.
  EXPECT_EQ(r.err, "zecon-cli: 日付指定に誤りがあります\n");
  r = run(Args({"", {"timer", "put", "@timer-bad.txt"}, 1, ""}));
  EXPECT_EQ(r.err, "zecon-cli: 2行目: 時間の入力に誤りがあります\n");
}

// The commands that write a file first remove what saves killed half-way
// left beside it, even when the unit then does not answer.
TEST_F(CliFixture, CommandsThatWriteAFileRemoveLeftoversOfKilledSavesBesideIt) {
  // For each command, folder is where its output file lies: "." holds reg.txt, which learn would
  // rewrite, and "out" holds the target of timer get.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string folder;
  } cases[] = {
      {"learn --register", {"learn", "--register", "SONY", "TV2", "4"}, "."},
      {"timer get", {"timer", "get", "@out/timer.txt"}, "out"},
  };
  // The folder must exist before the loop, because the leftover for timer get is written into it.
  std::filesystem::create_directory(dir.Path() / "out");
  for (const Case& c : cases) {
    // The name has to keep the form of a save's own temporary file, or the commands would have no
    // reason to remove it.
    const std::string leftover = dir.File(c.folder + "/.zecon-save-Ab12Cd34Ef56");
    test::WriteBytes(leftover, "SONY TV2 1 CODE Power 10*\r\n");
    test::CliResult r = run(Args({"", c.args, 0, ""}));
    // Status 3 shows that the command went on to the silent unit and failed there, so the removal
    // checked next did not depend on a successful save.
    EXPECT_EQ(r.status, 3) << c.what << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(leftover)) << c.what;
  }
}

TEST_F(CliFixture, ThePortThatDoesNotOpenGivesStatusTwo) {
  // COM1 is the port used here because neither the command line nor ZeCon.ini names one. The fake
  // port answers the attempt to open it with -1.
  port.openResults["COM1"] = -1;
  test::CliResult r = run(Args({"", {"info"}, 0, ""}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zecon-cli: COM1 open error!\n");
}

TEST_F(CliFixture, TheSilentUnitIsAskedForFiftyTicksThenThePortIsClosed) {
  // With --code no registry entry is looked up, so the run goes straight to the exchange with the
  // unit.
  test::CliResult r = run(Args({"", {"send", "--code", "12*"}, 0, ""}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(port.written.substr(0, 2), "QQ");
  EXPECT_FALSE(port.isOpen);
  // Exactly one close: 0 would mean a port left open on the timeout path, 2 a port closed again
  // during cleanup.
  EXPECT_EQ(port.closeCount, 1);
}

TEST_F(CliFixture, AnInterruptEndsTheExchangeAtTheNextTickWithThePortClosed) {
  int ticks = 0;
  // Ticks is a factory: the program calls it for a function and then calls that function for each
  // tick. The counter lives in the test, outside both lambdas, so it is still there while the run
  // uses it.
  run.env.Ticks = [&] {
    return std::function<void()>([&] {
      // The flag goes up during the third tick, which is why exactly three Q are expected in the
      // port below.
      if (++ticks == 3) cli::gInterrupted = 1;
    });
  };
  test::CliResult r = run(Args({"", {"info"}, 0, ""}));
  // The flag is global to the process. Left at 1, it would interrupt the exchanges of the tests
  // that run after this one.
  cli::gInterrupted = 0;
  // 128 + 2, the shell's usual status for a program ended by SIGINT.
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "zecon-cli: interrupted\n");
  EXPECT_EQ(port.written, "QQQ") << "no tick runs after the interrupt";
  EXPECT_FALSE(port.isOpen);
}

// A maker or comment that the registry could not read back, or that CP932
// cannot hold (it would be stored as "?"), is refused before the unit is
// asked, and the file stays as it was.
TEST_F(CliFixture, LearnRefusesAMakerOrCommentTheRegistryCouldNotKeep) {
  // One character of four UTF-8 bytes, well within the 10 bytes allowed, so its length cannot be
  // the reason for the refusal.
  const std::string emoji = "\xF0\x9F\x98\x80";
  const struct {
    const char* name;
    std::string maker, comment, message;
  } cases[] = {
      {"tab in the maker", "A\tB", "c", "the maker name may not hold a control character"},
      {"Ctrl-Z in the maker", "A\x1a", "c", "the maker name may not hold a control character"},
      {"line feed in the maker", "A\nB", "c", "the maker name may not hold a control character"},
      {"0x01 in the maker", "\x01", "c", "the maker name may not hold a control character"},
      {"carriage return in the comment", "SONY", "x\ry", "the comment may not hold a control character"},
      {"Ctrl-Z in the comment", "SONY", "x\x1a", "the comment may not hold a control character"},
      {"delete in the comment", "SONY", "\x7f", "the comment may not hold a control character"},
      {"emoji in the maker", "A" + emoji, "c", "the maker name holds a character that Shift-JIS cannot hold"},
      {"emoji in the comment", "SONY", emoji, "the comment holds a character that Shift-JIS cannot hold"},
      {"no UTF-8 in the maker", "A\xFF", "c", "the maker name holds a character that Shift-JIS cannot hold"},
  };
  // Read once, before the loop, so each case is compared with the registry as SetUp wrote it and
  // not with what an earlier case may have left.
  const std::string before = test::ReadBytes(dir.File("reg.txt"));
  for (const auto& c : cases) {
    const test::CliResult r =
        run({"--config", dir.File("ZeCon.ini"), "learn", "--register", c.maker, "TV2", "4", "--comment", c.comment});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
    // rfind with position 0 tests whether the text starts with the message; whatever follows it is
    // left open.
    EXPECT_EQ(r.err.rfind("zecon-cli: " + c.message, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(port.written, "") << c.name << ": nothing goes to the unit";
    EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), before) << c.name;
  }
  // A maker that cannot be held names no entry to send either.
  const test::CliResult send = run({"--config", dir.File("ZeCon.ini"), "send", emoji, "TV2", "1"});
  // Without this check on the send side, the name would be looked up and reported as merely not
  // registered.
  EXPECT_EQ(send.status, 1);
  EXPECT_EQ(send.err, "zecon-cli: the maker name holds a character that Shift-JIS cannot hold\n");
}

// With --json a failure is also an object on standard output, whether the
// parser, the command's own checks or the unit refused.
TEST_F(CliFixture, WithJsonAFailureIsAnObjectOfItsMessageAndStatus) {
  // The cases put --json before the subcommand as well as after it, and they fail at different
  // stages, since the object must appear wherever the command stops.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* error;
  } cases[] = {
      {"refused by the command", {"send", "SONY", "TV2", "4", "--json"}, 1, "no send data is registered for that button"},
      {"refused by the parser", {"--json", "set", "colour", "1"}, 1, "colour"},
      {"unknown subcommand", {"--json", "frobnicate"}, 1, "there is no subcommand frobnicate (--help)"},
      {"file error", {"list", "--json", "--registry", "@none.txt"}, 4, "none.txt could not be read"},
      {"silent unit", {"--json", "info"}, 3, "did not answer"},
      {"quiet with verbose", {"-q", "send", "SONY", "TV2", "1", "-v", "--json"}, 1,
       "-q (--quiet) and -v (--verbose) cannot be given together"},
  };
  for (const auto& c : cases) {
    const test::CliResult r = run(Args({"", c.args, 0, ""}));
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // is no object, so the next line reports it together with the output.
    const nlohmann::json out = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(out.is_object()) << c.name << ": " << r.out;
    EXPECT_EQ(out["status"], c.status) << c.name;
    // An assertion that ends the test, because get<std::string>() below throws when the value is
    // not a string.
    ASSERT_TRUE(out["error"].is_string()) << c.name;
    EXPECT_NE(out["error"].get<std::string>().find(c.error), std::string::npos) << c.name << ": " << out;
    // The text in the object must also be found on standard error, so the two reports cannot drift
    // apart.
    EXPECT_NE(r.err.find(out["error"].get<std::string>()), std::string::npos) << c.name << ": the same message";
  }
  // Without --json, standard output stays empty.
  EXPECT_EQ(run(Args({"", {"send", "SONY", "TV2", "4"}, 0, ""})).out, "");
}

TEST_F(CliFixture, EverySubcommandsHelpListsTheCommonOptions) {
  const std::vector<std::vector<std::string>> subcommands = {
      {"ports"}, {"info"}, {"list"}, {"send"}, {"learn"}, {"transfer"}, {"set"}, {"clock"},
      {"timer"}, {"timer", "get"}, {"timer", "put"}, {"timer", "clear"}};
  for (const auto& words : subcommands) {
    std::vector<std::string> args = words;
    args.push_back("--help");
    const test::CliResult viaFlag = run(args);
    // The same words serve for both spellings: the flag comes off the end and help goes to the
    // front, so "timer get --help" becomes "help timer get".
    args.pop_back();
    args.insert(args.begin(), "help");
    const test::CliResult viaHelp = run(args);
    EXPECT_EQ(viaFlag.status, 0) << words.back();
    // Since both outputs must be equal, the options need looking for in only one of them.
    EXPECT_EQ(viaHelp.out, viaFlag.out) << words.back();
    for (const char* option : {"--port", "--registry", "--config", "-q,--quiet", "-v,--verbose", "--json"})
      EXPECT_NE(viaFlag.out.find(option), std::string::npos) << words.back() << " lacks " << option;
  }
}

// A settings file that exists but cannot be read is said and refused with
// status 4, as an unreadable registry is, before anything goes to the unit;
// one that does not exist is no settings.
TEST_F(CliFixture, ASettingsFileThatCannotBeReadIsRefused) {
  // The contents are valid settings, so once the permissions are taken away only those can cause
  // the refusal.
  test::WriteBytes(dir.File("locked.ini"), "[Com]\r\nPort=1\r\n");
  ::chmod(dir.File("locked.ini").c_str(), 0);
  struct Config {
    std::string path, reason;
  };
  std::vector<Config> configs = {
      {dir.Path().string(), "Is a directory"},
      {"/dev/zero", "not a regular file"},
      {dir.File("fifo.txt"), "not a regular file"},
  };
  // Root reads a file without permissions: the case is one for other users.
  if (::geteuid() != 0) configs.push_back({dir.File("locked.ini"), "Permission denied"});
  // ports, list and complete are here although they do not need the unit, because the settings are
  // read for them as well. send names its registry itself and is still refused, and serve must
  // stop before it tries its broker.
  const std::vector<std::vector<std::string>> commands = {
      {"info"}, {"ports"}, {"list"}, {"send", "SONY", "TV2", "1", "--registry", dir.File("reg.txt")},
      {"timer", "clear"}, {"complete", "makers"}, {"serve", "--mqtt", "mqtt://127.0.0.1:1"},
  };
  // Each settings path meets each command: 3 times 7 runs as root, 4 times 7 for other users.
  for (const Config& config : configs) {
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> args = {"--config", config.path};
      args.insert(args.end(), command.begin(), command.end());
      const test::CliResult r = run(args);
      EXPECT_EQ(r.status, 4) << config.path << " " << command[0] << ": " << r.err;
      EXPECT_EQ(r.err, "zecon-cli: " + config.path + " could not be read: " + config.reason + "\n") << command[0];
      EXPECT_EQ(port.written, "") << config.path << " " << command[0] << ": nothing goes to the unit";
    }
  }
  // The counterpart to the refusals. With no settings to name a registry, the command line has to
  // give one.
  const test::CliResult missing = run({"--config", dir.File("none.ini"), "list", "--registry", dir.File("reg.txt")});
  EXPECT_EQ(missing.status, 0) << missing.err;
}

// serve's password file: refused through another user's link in a shared
// sticky folder, as a save refuses one; a warning where every user may read
// it; a refusal worded in the user's language. No broker is reached: each
// case ends before the connection (the discovery prefix refused last).
TEST_F(CliFixture, ServesPasswordFileIsReadByTheRulesOfTheOtherFiles) {
  // The invalid prefix is in each call, so the status tells what became of the password file: 1
  // means it was accepted and the run ended at the prefix, 4 means the file itself was refused.
  auto serve = [&](const std::string& passwordFile) {
    return run({"--config", dir.File("ZeCon.ini"), "serve", "--mqtt", "mqtt://u@127.0.0.1:1", "--mqtt-password-file",
                passwordFile, "--discovery-prefix", "a/#"});
  };
  const std::string prefixRefused = "zecon-cli: a/# cannot stand in a topic (letters, digits, _ and -, at most 64)\n";
  test::WriteBytes(dir.File("password"), "s3cret\n");
  ::chmod(dir.File("password").c_str(), 0600);
  test::CliResult r = serve(dir.File("password"));
  EXPECT_EQ(r.status, 1);
  // Nothing comes before the prefix message, so a file with mode 0600 brings no warning.
  EXPECT_EQ(r.err, prefixRefused);
  ::chmod(dir.File("password").c_str(), 0644);
  r = serve(dir.File("password"));
  EXPECT_EQ(r.status, 1);
  // Mode 0644 lets others read the file. That gives a warning only: the run goes on to the prefix
  // and the status stays 1.
  EXPECT_EQ(r.err, "zecon-cli: " + dir.File("password") + " can be read by other users (chmod o-r)\n" + prefixRefused);

  // Not a regular file, in English and in Japanese.
  r = serve(dir.File("fifo.txt"));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "zecon-cli: " + dir.File("fifo.txt") + " could not be read: not a regular file\n");
  run.env.Lang = cli::Language::Japanese;
  r = serve(dir.File("fifo.txt"));
  EXPECT_EQ(r.err, "zecon-cli: " + dir.File("fifo.txt") + " を読み込めません: 通常のファイルではありません\n");
  // Back to English, because the messages compared further down are the English ones.
  run.env.Lang = cli::Language::English;

  if (::geteuid() != 0) return;  // links of another user are made as root
  const std::filesystem::path shared = dir.Path() / "shared";
  std::filesystem::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  ::chmod(dir.File("password").c_str(), 0600);
  const std::string planted = (shared / "planted").string();
  // The link must belong to another user, so it is made without root's rights. If that fails, the
  // test ends here, as serve would otherwise fail for want of a file and not because of the link's
  // owner.
  ASSERT_TRUE(test::RunUnprivileged([&] { return ::symlink(dir.File("password").c_str(), planted.c_str()) == 0; }));
  r = serve(planted);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "zecon-cli: " + planted + " could not be read: refusing to follow another user's symbolic link in "
                   "a shared folder\n");
  // The user's own link there is followed.
  const std::string own = (shared / "own").string();
  // Same folder and same target as the planted link; only the owner differs, so the owner alone
  // decides.
  ASSERT_EQ(::symlink(dir.File("password").c_str(), own.c_str()), 0);
  r = serve(own);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, prefixRefused);
}

TEST_F(CliFixture, TheCompletionsMakersAreTheRegistrysMakersOnceEach) {
  // SONY stands on two lines and before ACME, and one maker is written in CP932. The expected
  // output has each maker once, in sorted order and in UTF-8.
  test::WriteBytes(dir.File("reg.txt"), "SONY TV2 1 CODE Power 10*\r\nACME VTR2 1 CODE P 11*\r\n"
                                        "SONY VTR2 1 CODE P 12*\r\n" + Sjis("東芝") + " TV1 1 CODE x 13*\r\n");
  const test::CliResult r = run(Args({"", {"complete", "makers"}, 0, ""}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ACME\nSONY\n東芝\n");
}

// The captions send takes after MAKER CATEGORY, for the completion: those of
// the buttons the maker's lines fill, in the panels' order, each once; TV and
// VTR look in both panels of the group; a number no button has gives none.
TEST_F(CliFixture, TheCompletionsCaptionsAreThoseOfTheMakersButtonsInTheCategory) {
  // The lines are out of order on purpose. USER 3, 2 and 1 are Lamp, Fan and Lamp; in button order
  // that is Lamp, Fan, Lamp, and without the repeat "Lamp\nFan\n". Numbers 99 and x belong to no
  // button and drop out. The x captions on the TV lines do not appear either, as those panels have
  // captions of their own.
  test::WriteBytes(dir.File("reg.txt"), "SONY TV1 13 CODE x 10*\r\nSONY TV2 4 DATA x 2010FF\r\nSONY TV2 1 CODE x 12*\r\n"
                                        "SONY USER 3 CODE Lamp 13*\r\nSONY USER 2 CODE Fan 14*\r\n"
                                        "SONY USER 1 CODE Lamp 15*\r\nSONY USER 99 CODE Kept 16*\r\n"
                                        "SONY USER x CODE Hand 17*\r\nACME TV2 2 CODE x 18*\r\n"
                                        "two_words USER 1 CODE Typed 19*\r\n");
  // This local type hides the Row of the table above within this test. The braces passed to Args
  // still build the outer one, since Args declares its own parameter type.
  struct Row {
    std::string maker, category, out;
  };
  const Row rows[] = {
      {"SONY", "TV", "電源\nMUTE\nTV/VIDEO\n"},
      {"SONY", "TV2", "電源\nMUTE\n"},
      {"SONY", "USER", "Lamp\nFan\n"},
      {"SONY", "VTR", ""},
      {"ACME", "TV2", "大\n"},
      {"ACME", "USER", ""},
      {"NONE", "TV2", ""},
      {"SONY", "XX", ""},
      {"two words", "USER", "Typed\n"},  // the maker as send takes it
  };
  for (const Row& row : rows) {
    const test::CliResult r = run(Args({"", {"complete", "captions", row.maker, row.category}, 0, ""}));
    // Unknown makers and categories are no errors here: they end in status 0 with empty output, so
    // the completion simply offers nothing.
    EXPECT_EQ(r.status, 0) << row.maker << " " << row.category << ": " << r.err;
    EXPECT_EQ(r.out, row.out) << row.maker << " " << row.category;
  }
  EXPECT_EQ(run(Args({"", {"complete", "captions", "SONY"}, 0, ""})).status, 1) << "MAKER CATEGORY both";
}

TEST(Messages, EveryMessageHasBothLanguagesAndTheSamePlaceholders) {
  // The table is reached through Say: a Japanese text that it holds gives an
  // English one without Japanese in it, with as many "{}" as the original.
  for (const char* japanese : {"{}行目: {}", "{} を開けません: {}", "{} というサブコマンドはありません (--help)",
                               "日付指定に誤りがあります", "RS232C通信でタイムアウトが発生しました"}) {
    // Called without values, Say leaves the "{}" in place, which is what allows them to be
    // counted.
    const std::string english = cli::Say(cli::Language::English, japanese);
    EXPECT_NE(english, japanese);
    // Steps two characters past each find, so "{}行目: {}" counts as 2. A translation with fewer
    // would lose a value, such as the line number.
    auto count = [](const std::string& s) {
      std::size_t n = 0;
      for (std::size_t at = s.find("{}"); at != std::string::npos; at = s.find("{}", at + 2)) ++n;
      return n;
    };
    EXPECT_EQ(count(english), count(japanese)) << japanese;
    // The loop variable must be unsigned: where char is signed, the bytes of a Japanese character
    // are negative and would pass as less than 0x80.
    for (unsigned char c : english) EXPECT_LT(c, 0x80) << english;
  }
  EXPECT_EQ(cli::SayCp932(cli::Language::English, Sjis("データが異常です")), "the data is abnormal");
  // The values fill the placeholders from left to right: "3" becomes the line number and "x" the
  // text after the colon.
  EXPECT_EQ(cli::Say(cli::Language::English, "{}行目: {}", {"3", "x"}), "line 3: x");
  EXPECT_EQ(cli::Say(cli::Language::Japanese, "{}行目: {}", {"3", "x"}), "3行目: x");
}

// As gettext chooses, with the two languages there are texts for.
TEST(Messages, TheLocaleChoosesTheLanguage) {
  // In the order of the fields, LC_ALL beats LC_MESSAGES, which beats LANG; LANGUAGE is a list
  // tried from the left. With "fr:de:en_GB:ja" the first two have no texts, so en_GB gives
  // English. With "fr" alone nothing fits and LANG decides. Plain "C" and "POSIX" switch LANGUAGE
  // off, "C.UTF-8" does not.
  struct Case {
    const char *all, *messages, *lang, *language;
    cli::Language expected;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", nullptr, cli::Language::Japanese},
      {nullptr, nullptr, "en_GB.UTF-8", nullptr, cli::Language::English},
      {nullptr, "ja_JP.UTF-8", "C", nullptr, cli::Language::Japanese},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", nullptr, cli::Language::English},
      {"", "", "", nullptr, cli::Language::English},
      // LANGUAGE comes first, but not under "C" (gettext ignores it there).
      {nullptr, nullptr, "en_US.UTF-8", "ja", cli::Language::Japanese},
      {nullptr, nullptr, "ja_JP.UTF-8", "en", cli::Language::English},
      {nullptr, nullptr, "ja_JP.UTF-8", "fr:de:en_GB:ja", cli::Language::English},
      {nullptr, nullptr, "de_DE.UTF-8", "fr:ja_JP", cli::Language::Japanese},
      {nullptr, nullptr, "ja_JP.UTF-8", "fr", cli::Language::Japanese},
      {nullptr, nullptr, "ja_JP.UTF-8", "", cli::Language::Japanese},
      {nullptr, nullptr, "C", "ja", cli::Language::English},
      {"POSIX", nullptr, "ja_JP.UTF-8", "ja", cli::Language::English},
      {nullptr, nullptr, "C.UTF-8", "ja", cli::Language::Japanese},
  };
  for (const Case& c : cases) {
    // All four variables are given in each case, so the settings of whoever runs the tests have no
    // say. They are named objects in order to last until the check below.
    test::ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang),
        language("LANGUAGE", c.language);
    EXPECT_EQ(cli::LanguageFromEnvironment(), c.expected)
        << (c.lang ? c.lang : "") << " LANGUAGE=" << (c.language ? c.language : "(unset)");
  }
}

}  // namespace
}  // namespace zecon
