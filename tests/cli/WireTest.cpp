// SPDX-License-Identifier: GPL-3.0-or-later
// What zecon-cli puts on the wire is what the window sends for the same
// action: the window's handlers run headless against one simulated unit, the
// command line against another, and the command entries of the two units'
// logs are compared. Over real pseudo-terminals, ticked every 100 ms.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "CliSession.h"
#include "core/link/PosixSerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Pty.h"
#include "support/RealTicks.h"
#include "support/SimProcess.h"
#include "support/Unprivileged.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

using nlohmann::json;

// The "cmd" of every command entry of a simulated unit's log, in order.
std::vector<std::string> Commands(const std::string& logPath) { return test::SimLogCommands(logPath); }

// Both the registry's one DATA line and the --signal argument of a row use this value, so the
// window's transfer from the registry and the command line's transfer of a bare signal can be
// compared as equal.
const char* const kSignal = "2010FE01F4FF";

// Two units and two logs keep the sides apart: the window's form talks to windowSim, the command
// line to cliSim, and neither finds a schedule or setting the other has left. The members are
// public because the table's lambdas, which stand outside the class, call Click and File.
class WireFixture : public test::FormTest {
 public:
  void SetUp() override {
    windowSim = std::make_unique<test::SimProcess>(
        std::vector<std::string>{"--no-pace", "--log", dir.File("window.log")});
    cliSim = std::make_unique<test::SimProcess>(
        std::vector<std::string>{"--no-pace", "--log", dir.File("cli.log")});
    ASSERT_TRUE(windowSim->Running()) << windowSim->Error();
    ASSERT_TRUE(cliSim->Running()) << cliSim->Error();
    const std::string path = windowSim->TerminalPath();
    // The resolver ignores the port name it is given, so whatever COM number the profile holds
    // leads the window to its own unit.
    serial = std::make_unique<PosixSerialPort>([path](const std::string&) { return path; });
    platform.serialOverride = serial.get();
    // The engine takes its port when the form is made.
    form = std::make_unique<TZeControll>(platform, profile);
    // The numbers match the buttons pressed below. TV2 2 has a CODE and a DATA line, so a row for
    // it depends on which kind is sent first; the DATA line is the single one, which TransferData
    // relies on.
    test::WriteBytes(dir.File("reg.txt"), std::string("SONY TV2 1 CODE Power 10*\r\n") +
                                              "SONY TV2 2 CODE Up 11*\r\n" + "SONY TV2 2 DATA Vol " +
                                              kSignal + "\r\n" + "SONY TV2 4 CODE Mute 12*\r\n" +
                                              "SONY TV1 14 CODE Up 14*\r\n" + "SONY USER 2 CODE Light 13*\r\n");
    form->GetParam();
    form->ReadRegistry(dir.File("reg.txt"));
    // The rows name SONY on the command line, so the same maker is put into the panels, and the
    // change handler is called, before a button is pressed.
    form->OperationPage.ComboTv.SetText("SONY");
    form->OperationPage.ComboExt.SetText("SONY");
    form->OperationPage.UserChange();
    cli.env.Ticks = cli::CliSession::RealTicks;
  }

  // A click, then the window's 100 ms ticks until its session has ended.
  void Click(const std::function<void()>& handler) {
    // A session runs on over many ticks after the handler returns, so this comes back only when
    // they are done. That is what lets a row make several clicks in a row without one falling into
    // the session of another.
    test::ClickOnRealTicks(*form, handler);
    ASSERT_FALSE(form->Timer.Enabled()) << "the session never ended";
  }

  std::string File(const std::string& name) const { return dir.File(name); }

  // Runs the command line with the form's own profile, the shared registry and the second unit's
  // terminal. A test that needs another --port or --registry calls cli directly instead.
  test::CliResult Cli(std::vector<std::string> args) {
    std::vector<std::string> all = {"--config", profile.Path(), "--registry", dir.File("reg.txt"),
                                    "--port", cliSim->TerminalPath()};
    // "@" names a file of the temporary folder.
    for (std::string& a : args)
      if (!a.empty() && a[0] == '@') a = dir.File(a.substr(1));
    all.insert(all.end(), args.begin(), args.end());
    return cli(all);
  }

  std::unique_ptr<test::SimProcess> windowSim, cliSim;
  std::unique_ptr<PosixSerialPort> serial;
  test::CliRun cli;
};

// One action told twice: args for the command line, window for the form. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct WireRow {
  const char* name;
  std::vector<std::string> args;
  std::function<void(WireFixture&, TZeControll&)> window;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in WireRow's namespace;
// without it a failing row would be shown as raw bytes.
void PrintTo(const WireRow& row, std::ostream* os) { *os << row.name; }

// Kept apart from WireFixture so that the TEST_F cases below run once, not once for every row.
class Wire : public WireFixture, public ::testing::WithParamInterface<WireRow> {};

TEST_P(Wire, TheCommandLineSendsWhatTheWindowSends) {
  const WireRow& row = GetParam();
  // The window goes first: the TimerPut row writes, in its window side, the file that the command
  // line then reads.
  row.window(*this, *form);
  const test::CliResult r = Cli(row.args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> window = Commands(dir.File("window.log"));
  // Two empty logs would compare equal, so a window that sent nothing must fail here.
  ASSERT_FALSE(window.empty()) << "the window sent nothing; status: " << Status();
  EXPECT_EQ(Commands(dir.File("cli.log")), window);
}

// The window's side of a row: the edits set, then the clicks, each run to its end.
auto Setter(TEdit TDevicePage::*edit, void (TDevicePage::*click)(), const char* text) {
  // Captures by value, since the returned lambda runs long after Setter has returned. For SetDate
  // it puts "1996/05/12" into Zeku17Date, then calls DateSetClick and ticks until the session
  // ends.
  return [=](WireFixture& f, TZeControll& form) {
    (form.DevicePage.*edit).SetText(text);
    f.Click([&] { (form.DevicePage.*click)(); });
  };
}

// The window's side of a transfer: the registry's data line chosen, the memory
// number set, then the transfer clicked.
auto TransferData(const char* memory) {
  return [=](WireFixture& f, TZeControll& form) {
    const auto& items = form.DataPage.ListBox.Items();
    // Takes the first item holding " DATA " with a space on both sides, so that the kind field is
    // matched and not part of a comment. The distance from the beginning is the index to select.
    const auto at = std::find_if(items.begin(), items.end(),
                                 [](const std::string& l) { return l.find(" DATA ") != std::string::npos; });
    form.DataPage.ListBox.SetItemIndex(static_cast<int>(at - items.begin()));
    form.DataPage.DataDisp();
    form.DataPage.TransNum.SetText(memory);
    f.Click([&] { form.DataPage.TransDataClick(); });
  };
}

// The days cover daily, weekly on Sunday, Monday to Friday and the day itself. Three lines share
// 07:30, two of them the same day as well, so a side that dropped or reordered lines of equal time
// would show in the logs.
const std::vector<std::string> kTimerLines = {"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜", "07:30 11ROM 毎週日曜",
                                              "07:30 12ROM 月～金", "21:00 05RAM 当日"};

// Every row runs in a new fixture with new units, files and form, so a setting such as FirstSend
// does not carry over to the next row. A row may take several clicks for one command: Learn needs
// one session to learn and another to receive.
const WireRow kWireRows[] = {
    {"Info", {"info"}, [](WireFixture& f, TZeControll& form) { f.Click([&] { form.DevicePage.GetSysClick(&form.DevicePage.GetSys); }); }},
    {"TimerGet", {"timer", "get"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.DevicePage.GetSysClick(&form.TimerPage.GetSysTimer); }); }},
    {"SendCodeButton", {"send", "SONY", "TV2", "1"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.OperationPage.TvClick(&form.OperationPage.TvPower); }); }},
    {"SendDataButtonFirst", {"send", "SONY", "TV2", "2", "--first", "data"},
     [](WireFixture& f, TZeControll& form) {
       // Index 0 is the window's counterpart of --first data: with both kinds registered for TV2
       // 2, the DATA line is the one to go out.
       form.EnvironmentPage.FirstSend.SetItemIndex(0);
       f.Click([&] { form.OperationPage.TvClick(&form.OperationPage.VolUp); });
     }},
    // The panel's caption in place of the number; TV stands for the TV group and the pad.
    {"SendByCaption", {"send", "SONY", "TV", "電源"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.OperationPage.TvClick(&form.OperationPage.TvPower); }); }},
    {"SendByAPicturesName", {"send", "SONY", "TV", "チャンネル＋"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.OperationPage.ChClick(&form.OperationPage.TvChUp); }); }},
    {"SendByUserCaption", {"send", "SONY", "USER", "Light"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.OperationPage.ExtClick(&form.OperationPage.Ext2); }); }},
    {"SendThreeTimes", {"send", "SONY", "TV2", "2", "--first", "data", "--count", "3"},
     [](WireFixture& f, TZeControll& form) {
       form.EnvironmentPage.FirstSend.SetItemIndex(0);
       // Three whole sessions, each ended before the next press, are what --count 3 has to equal
       // in the log.
       for (int i = 0; i < 3; ++i) f.Click([&] { form.OperationPage.TvClick(&form.OperationPage.VolUp); });
     }},
    {"SendCode", {"send", "--code", "12*"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.OperationPage.TvClick(&form.OperationPage.Mute); }); }},
    {"Learn", {"learn"},
     [](WireFixture& f, TZeControll& form) {
       f.Click([&] { form.DataPage.LearnClick(); });
       f.Click([&] { form.DataPage.DataRecClick(); });
     }},
    {"TransferFromRegistry", {"transfer", "--memory", "7", "SONY", "TV2", "2"},
     TransferData("7")},
    {"TransferSignal", {"transfer", "--memory", "12", "--signal", kSignal},
     TransferData("12")},
    {"SetDate", {"set", "date", "1996/05/12"}, Setter(&TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "1996/05/12")},
    {"SetTime", {"set", "time", "21:05:33"}, Setter(&TDevicePage::Zeku17Time, &TDevicePage::TimeSetClick, "21:05:33")},
    {"SetAdjust", {"set", "adjust", "-1.5"}, Setter(&TDevicePage::TimeAdjS, &TDevicePage::TimeAdjSetClick, "-1.5")},
    {"SetPassword", {"set", "password", "0421"},
     Setter(&TDevicePage::PassWord, &TDevicePage::PassWordSetClick, "0421")},
    {"SetAnswer", {"set", "answer", "8"}, Setter(&TDevicePage::AnsSec, &TDevicePage::AnsSecSetClick, "8")},
    {"SetWait", {"set", "wait", "0.3"}, Setter(&TDevicePage::SendWait, &TDevicePage::SendWaitSetClick, "0.3")},
    {"SetRatio", {"set", "ratio", "4"}, Setter(&TDevicePage::Ratio, &TDevicePage::RatioSetClick, "4")},
    {"TimerPut", {"timer", "put", "@timer.txt"},
     [](WireFixture& f, TZeControll& form) {
       std::string file;
       for (const std::string& line : kTimerLines) {
         // The list holds CP932 text, while the file gets the same line as UTF-8; the logs can
         // agree only if the command line converts what it reads.
         form.TimerPage.ListTimer.Add(Sjis(line));
         file += line + "\n";
       }
       test::WriteBytes(f.File("timer.txt"), file);
       // TimerClear clicks this same handler without adding a line: sending an empty list is how
       // the window clears the schedule.
       f.Click([&] { form.TimerPage.TimerSendClick(); });
     }},
    {"TimerClear", {"timer", "clear"},
     [](WireFixture& f, TZeControll& form) { f.Click([&] { form.TimerPage.TimerSendClick(); }); }},
};

// ValuesIn copies the rows, and the generator names the tests by row, as in
// Subcommands/Wire.TheCommandLineSendsWhatTheWindowSends/Info, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Subcommands, Wire, ::testing::ValuesIn(kWireRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WireFixture, ClockFromThePcSendsWhatTheMenuCommandAndTheTwoSettersSend) {
  const auto moment = std::chrono::system_clock::from_time_t(1700000000);
  // Both sides get one frozen moment; with the system clock the seconds sent could differ between
  // the two runs.
  form->PcClock = [=] { return moment; };
  // Dispatched without ticks, as no session is expected from it; the two commands counted below
  // belong to the two setter clicks.
  form->Dispatch([&] { form->KP1Click(); });
  Click([&] { form->DevicePage.DateSetClick(); });
  Click([&] { form->DevicePage.TimeSetClick(); });
  cli.env.Now = [=] { return moment; };
  const test::CliResult r = Cli({"clock", "--from-pc"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Commands(dir.File("window.log")).size(), 2u);
  EXPECT_EQ(Commands(dir.File("cli.log")), Commands(dir.File("window.log")));
}

TEST_F(WireFixture, SettingTheUnitsClockReadsThePcClockBeforeEachExchangeInBoth) {
  // A clock that has moved on by a second at every read.
  auto ticking = [] {
    // The count lives in the returned closure, hence mutable: the first read gives 1700000059, the
    // second 1700000060. The logs match only if both sides read the clock equally often before
    // each exchange; one extra read would put a time a second later on the line.
    return [n = 0]() mutable { return std::chrono::system_clock::from_time_t(1700000059 + n++); };
  };
  form->PcClock = ticking();
  Click([&] { form->KP2Click(); });
  // A second call to ticking starts a new count, so the command line begins at the same second as
  // the window did and not where the window's clock stopped.
  cli.env.Now = ticking();
  const test::CliResult r = Cli({"clock", "--from-pc"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Commands(dir.File("window.log")).size(), 2u);
  EXPECT_EQ(Commands(dir.File("cli.log")), Commands(dir.File("window.log")));
}

TEST_F(WireFixture, LearnWithCorrectionRegistersTheEntryTheWindowRegisters) {
  // The window: learn, receive, apply +3, register to TV2 3 by a press, save.
  Click([&] { form->DataPage.LearnClick(); });
  Click([&] { form->DataPage.DataRecClick(); });
  form->DataPage.Hosei.SetText("3");
  form->Dispatch([&] { form->DataPage.HoseiSetClick(); });
  // Copied before the registration steps, as the value that the command line's output and its
  // registry entry are checked against.
  const std::string corrected = form->DataPage.WorkingSignal.Str();
  form->DataPage.SettingId.SetItemIndex(0);
  form->DataPage.MakerBox.SetText("SONY");
  // The blank is deliberate: fields of a registry line are separated by blanks, so the comment is
  // expected back as "Vol_down".
  form->DataPage.Comment.SetText("Vol down");
  form->Dispatch([&] { form->DataPage.SettingClick(); });
  // After SettingClick this press assigns the signal to the button. The comparison of the logs
  // below also shows that the press sent nothing more than the command line did.
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.VolDown); });
  // Saved under another name, because the command line has yet to read reg.txt in its original
  // state and add the entry itself.
  form->Dispatch([&] { form->WriteRegistry(dir.File("window-reg.txt")); });

  const test::CliResult r =
      Cli({"learn", "--correct", "3", "--register", "SONY", "TV2", "3", "--comment", "Vol down", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Commands(dir.File("cli.log")), Commands(dir.File("window.log")));
  const json out = json::parse(r.out);
  EXPECT_EQ(out["signal"], corrected);
  EXPECT_EQ(out["registered"], json({{"maker", "SONY"}, {"category", "TV2"}, {"number", 3}, {"kind", "DATA"},
                                     {"comment", "Vol_down"}, {"signal", corrected}}));
  // Compares whole files, so the place of the new line, the line endings and the untouched entries
  // must agree too, not just the entry.
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), test::ReadBytes(dir.File("window-reg.txt")));
}

TEST_F(WireFixture, APortTheWindowHoldsGivesStatusTwoAtOnce) {
  PosixSerialPort window([path = cliSim->TerminalPath()](const std::string&) { return path; });
  // The test process itself now holds the command line's terminal, which is why the expected
  // message names getpid(). A negative handle would mean that the port was not opened.
  const std::int16_t held = window.OpenPort("COM1");
  ASSERT_GE(held, 0);
  const auto start = std::chrono::steady_clock::now();
  const test::CliResult r = Cli({"info"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "no waiting for the port";
  EXPECT_EQ(r.status, 2);
  // The lock file is named after the last part of the device path: /dev/pts/5 gives LCK..5.
  const std::string lock =
      "/run/lock/LCK.." + std::filesystem::path(cliSim->TerminalPath()).filename().string();
  EXPECT_EQ(r.err, "zecon-cli: " + cliSim->TerminalPath() + " could not be opened: in use by another program (lock file " +
                       lock + ", process " + std::to_string(getpid()) + ")\n");
  window.ClosePort(held);
  // The same command must work once the port is released, which shows that the refusal was due to
  // the holder and left no lock behind.
  EXPECT_EQ(Cli({"info"}).status, 0) << "free again";
}

TEST_F(WireFixture, PortFailuresNameTheDeviceAndTheSystemsReason) {
  test::CliResult r = cli({"--config", profile.Path(), "info", "--port", dir.File("no-such-tty")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zecon-cli: " + dir.File("no-such-tty") + " could not be opened: No such file or directory\n");

  // COM3 is mapped to the profile itself: a file that exists and can be opened but is no terminal,
  // so this reaches a different refusal from the missing device above. The message gives both the
  // COM name and the path it stands for.
  test::WriteBytes(profile.Path(), "[Ports]\r\nCOM3=" + dir.File("ZeCon.ini") + "\r\n");
  r = cli({"--config", profile.Path(), "info", "--port", "COM3"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zecon-cli: COM3 (" + profile.Path() + ") could not be opened: not a serial port\n");

  // A terminal of another user's group: the user is told to join that group.
  const std::string tty = cliSim->TerminalPath();
  ASSERT_TRUE(test::RunUnprivileged([&] {
    test::CliRun child;
    const test::CliResult c = child({"--config", "/nonexistent/ZeCon.ini", "info", "--port", tty});
    // The group's name depends on the system, so only the words around it are matched. The verdict
    // goes back as the lambda's result.
    return c.status == 2 && c.err.find("Permission denied (join the group ") != std::string::npos &&
           c.err.find(" to use it)") != std::string::npos;
  }));
}

TEST_F(WireFixture, PortsListsTheDevicesWhetherInUseAndTheComMapping) {
  // A terminal that no process holds: the simulator keeps its own open.
  test::BarePty bare;
  ASSERT_TRUE(bare.Ok());
  const std::string tty = bare.Path();
  test::WriteBytes(profile.Path(), "[Ports]\r\nCOM3=" + tty + "\r\n");
  // A fixed list makes the test independent of the machine's hardware. Its state stays Free
  // throughout, yet "in use" is expected later, so the command has to find out the state for
  // itself at each run.
  cli.env.Devices = [tty] {
    return std::vector<TSerialDevice>{{tty, "FTDI", "FT232R USB UART", "A600ABCD", TPortState::Free, {}}};
  };
  auto ports = [&] {
    const test::CliResult r = cli({"--config", profile.Path(), "ports", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
  };
  json free = ports();
  EXPECT_EQ(free["devices"][0],
            json({{"path", tty}, {"vendor", "FTDI"}, {"model", "FT232R USB UART"}, {"serial", "A600ABCD"},
                  {"state", "free"}}));
  // The array counts from zero, so COM3 is element 2. Element 0 is COM1, which the profile does
  // not map and which therefore shows its default device.
  EXPECT_EQ(free["ports"][2], json({{"name", "COM3"}, {"path", tty}, {"state", "free"}}));
  EXPECT_EQ(free["ports"][0]["path"], "/dev/ttyS0");

  PosixSerialPort window([tty](const std::string&) { return tty; });
  const std::int16_t held = window.OpenPort("COM1");
  ASSERT_GE(held, 0);
  json busy = ports();
  EXPECT_EQ(busy["devices"][0]["state"], "in use");
  EXPECT_EQ(busy["ports"][2]["state"], "in use");
  window.ClosePort(held);

  const test::CliResult text = cli({"--config", profile.Path(), "ports"});
  EXPECT_NE(text.out.find("COM3\t" + tty + "\tfree\n"), std::string::npos) << text.out;
}

TEST_F(WireFixture, AFileThatCannotBeWrittenAfterTheExchangeLosesNothingItRead) {
  // The learned signal still reaches standard output; the status says the file failed.
  const std::vector<std::string> at = {"--config", profile.Path(), "--port", cliSim->TerminalPath()};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), at.begin(), at.end());
    return args;
  };
  // The folder "gone" does not exist, so the write fails only after the unit has been asked and
  // the signal received.
  test::CliResult r = cli(with({"learn", "--register", "SONY", "TV2", "3", "--registry", dir.File("gone/reg.txt")}));
  EXPECT_EQ(r.status, 4);
  // The first newline must be the last byte, so the output is exactly one line. Empty output would
  // pass as well, since npos + 1 wraps to 0; the length check that follows rules that out.
  EXPECT_EQ(r.out.size(), std::string(r.out).find('\n') + 1);
  EXPECT_GT(r.out.size(), 8u);
  EXPECT_NE(r.err.find("file input/output error: cannot write the file (" + dir.File("gone/reg.txt")),
            std::string::npos)
      << r.err;
  r = cli(with({"timer", "get", dir.File("gone/timer.txt")}));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")).find("SONY TV2 3"), std::string::npos) << "the registry is untouched";
}

// Holds each of its parties at its first tick until all have come, so that
// every run has read the registry before any of them writes it: the
// interleaving that lost an entry. The wait is bounded, not a deadline to meet.
class FirstTickGate {
 public:
  explicit FirstTickGate(int parties) : parties_(parties) {}
  // Gives a factory, as env.Ticks expects. Each tick function it makes has its own first flag and
  // its own real tick, so a run is counted once however often it ticks. The closures hold this, so
  // the gate must outlive the runs.
  std::function<std::function<void()>()> Ticks() {
    return [this] {
      return std::function<void()>([this, real = cli::CliSession::RealTicks(), first = true]() mutable {
        if (first) {
          first = false;
          std::unique_lock<std::mutex> lock(mutex_);
          ++arrived_;
          arrivedChanged_.notify_all();
          // With two parties the first arrival waits at a count of 1; the second raises it to 2,
          // wakes the first and passes at once. The predicate also covers spurious wakeups, and
          // after 20 seconds a lone party goes on, so a failed run cannot hang the test.
          arrivedChanged_.wait_for(lock, std::chrono::seconds(20), [this] { return arrived_ >= parties_; });
        }
        // Outside the lock's block, so that the runs tick side by side and do not wait for each
        // other's ticks.
        real();
      });
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrivedChanged_;
  int arrived_ = 0;
  const int parties_;
};

TEST_F(WireFixture, TwoRegistrationsRacingOnOneRegistryKeepBothEntries) {
  // Two units, one for each run, and one registry file.
  test::SimProcess otherSim({"--no-pace"});
  ASSERT_TRUE(otherSim.Running()) << otherSim.Error();
  const std::string registry = dir.File("race.txt");
  for (int round = 0; round < 4; ++round) {
    test::WriteBytes(registry, "SONY TV2 1 CODE Power 10*\r\n");
    // Made anew in each round because the count of arrivals never goes back, and declared before
    // the runners so that it is destroyed after them.
    FirstTickGate gate(2);
    test::CliRun first, second;
    test::CliResult a, b;
    // Each thread has its own runner and result, and the results are read only after both joins;
    // the registry file is what the two runs share.
    auto run = [&](test::CliRun& runner, test::CliResult& result, const std::string& port, const char* number) {
      runner.env.Ticks = gate.Ticks();
      result = runner({"--config", profile.Path(), "--registry", registry, "--port", port, "-q", "learn",
                       "--register", "SONY", "VTR2", number, "--comment", std::string("n") + number});
    };
    std::thread one([&] { run(first, a, cliSim->TerminalPath(), "5"); });
    std::thread two([&] { run(second, b, otherSim.TerminalPath(), "6"); });
    one.join();
    two.join();
    ASSERT_EQ(a.status, 0) << "round " << round << ": " << a.err;
    ASSERT_EQ(b.status, 0) << "round " << round << ": " << b.err;
    const std::string bytes = test::ReadBytes(registry);
    EXPECT_EQ(bytes.rfind("SONY TV2 1 CODE Power 10*\r\n", 0), 0u) << "round " << round << ":\n" << bytes;
    // The two entries are looked for separately because either run may write first.
    EXPECT_NE(bytes.find("SONY VTR2 5 DATA n5 "), std::string::npos) << "round " << round << ":\n" << bytes;
    EXPECT_NE(bytes.find("SONY VTR2 6 DATA n6 "), std::string::npos) << "round " << round << ":\n" << bytes;
  }
}

// The window's Save after zecon-cli added an entry while the window was open.
TEST_F(WireFixture, TheWindowsSaveAsksAboutAnEntryTheCommandLineAddedAndReloadsIt) {
  form->OpenFileName = dir.File("reg.txt");
  form->DataPage.ListBox.Add("SONY TV2 9 CODE Window 19*");
  // The window now has an unsaved entry of its own, TV2 9, and its list dates from before the
  // command line's write, so saving it blindly would drop TV2 3.
  form->RegistryModified = 1;
  const test::CliResult r = Cli({"-q", "learn", "--register", "SONY", "TV2", "3", "--comment", "Cli"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string withCli = test::ReadBytes(dir.File("reg.txt"));
  ASSERT_NE(withCli.find("SONY TV2 3 DATA Cli "), std::string::npos);

  platform.answers = {TMsgAnswer::Cancel};
  form->Dispatch([&] { form->KS1Click(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].caption, "保存");
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), withCli) << "nothing written without an answer";
  // Cancel leaves both sides as they were: the file keeps the command line's entry and the
  // window's change still counts as unsaved.
  EXPECT_EQ(form->RegistryModified, 1);

  // No gives up the window's own change: the file stays as it is, the list is read from it again,
  // and nothing is left to save.
  platform.answers = {TMsgAnswer::No};
  form->Dispatch([&] { form->KS1Click(); });
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), withCli);
  const std::vector<std::string>& lines = form->DataPage.ListBox.Items();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("SONY TV2 3 DATA Cli ", 0) == 0; }),
            lines.end())
      << "the reloaded list holds the command line's entry";
  EXPECT_EQ(form->RegistryModified, 0);
}

TEST(SerialDevices, TheRealUdevTreeListsDeviceNodesInOrder) {
  const std::vector<TSerialDevice> devices = SerialDevices();
  // Holds on a machine without serial devices too: an empty list skips the loop and counts as
  // sorted.
  for (const TSerialDevice& d : devices) EXPECT_EQ(d.Path.rfind("/dev/", 0), 0u) << d.Path;
  EXPECT_TRUE(std::is_sorted(devices.begin(), devices.end(),
                             [](const auto& a, const auto& b) { return a.Path < b.Path; }));
}

}  // namespace
}  // namespace zecon
