// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the command line's words wired to the subcommands (CLI11), and
// the last catch that turns anything unexpected into a message.
#include "Cli.h"

#include "Runner.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "CliSession.h"
#include "TerminalText.h"
#include "controls/Errors.h"
#include "link/DeviceLock.h"
#include "link/PosixSerialPort.h"
#include "text/Cp932.h"

namespace zecon::cli {

TCliEnvironment TCliEnvironment::Standard() {
  TCliEnvironment env;
  env.Out = &std::cout;
  env.Err = &std::cerr;
  env.In = &std::cin;
  env.InputIsTerminal = isatty(STDIN_FILENO) != 0;
  env.Now = [] { return std::chrono::system_clock::now(); };
  env.Ticks = CliSession::RealTicks;
  env.LockFolders = DefaultLockFolders();
  env.Devices = SerialDevices;
  return env;
}

namespace {

int RunCliCommand(const std::vector<std::string>& args, TCliEnvironment& env) {
  TOptions o;
  CLI::App app{"zecon-cli: drives the ZEKU-17 learning remote unit on a serial line", "zecon-cli"};
  app.set_version_flag("--version", std::string("zecon-cli ") + ZECON_VERSION_TEXT);
  app.require_subcommand(1);
  // The common options may stand before or after the subcommand.
  app.fallthrough();
  app.add_option("--port", o.Port, "COM1..COM5 (from [Ports] of ZeCon.ini) or a device path");
  app.add_option("--registry", o.Registry, "the registry file (default: the file named in ZeCon.ini)");
  app.add_option("--config", o.Config, "the settings file (default: $XDG_CONFIG_HOME/ZeCon.ini)");
  app.add_flag("-q,--quiet", o.Quiet, "no progress messages");
  app.add_flag("--json", o.Json, "data as JSON");

  auto* ports = app.add_subcommand("ports", "serial devices, whether each is free, and COM1..COM5");
  auto* info = app.add_subcommand("info", "the unit's seven settings and its timer schedule");
  auto* send = app.add_subcommand("send", "sends a registered button, or a code with --code");
  send->add_option("button", o.Button, "MAKER CATEGORY NUMBER")->expected(3);
  send->add_option("--code", o.Code, "a ROM code (12*) or RAM memory (12#)");
  send->add_option("--first", o.First, "which entry of a button goes first (default: FirstSend of ZeCon.ini)")
      ->check(CLI::IsMember({"code", "data"}));
  auto* learn = app.add_subcommand("learn", "learning, then reception; prints the signal text");
  learn->add_option("--register", o.Register, "MAKER CATEGORY NUMBER to register the signal to")->expected(3);
  learn->add_option("--comment", o.Comment, "the comment of the registered entry");
  learn->add_option("--correct", o.Correct, "corrects the output ratio by N");
  learn->add_option("--wait", o.Wait, "seconds to wait for the remote when not on a terminal")
      ->check(CLI::Range(0.0, 600.0));
  auto* transfer = app.add_subcommand("transfer", "a signal into a numbered memory of the unit");
  transfer->add_option("--memory", o.Memory, "the memory number")->required();
  transfer->add_option("--signal", o.Signal, "the signal text");
  transfer->add_option("button", o.Button, "MAKER CATEGORY NUMBER of a DATA entry")->expected(3);
  auto* set = app.add_subcommand("set", "sets one of the unit's settings");
  set->add_option("setting", o.SetKind, "date|time|adjust|password|answer|wait|ratio")
      ->required()
      ->check(CLI::IsMember({"date", "time", "adjust", "password", "answer", "wait", "ratio"}));
  set->add_option("value", o.SetValue, "the value, as the device page takes it")->required();
  auto* clock = app.add_subcommand("clock", "sets the unit's date and time");
  clock->add_flag("--from-pc", o.FromPc, "from the PC clock")->required();
  auto* timer = app.add_subcommand("timer", "the timer schedule as a text file of timer lines");
  timer->require_subcommand(1);
  auto* timerGet = timer->add_subcommand("get", "reads the schedule (to FILE or standard output)");
  timerGet->add_option("file", o.TimerFile, "FILE");
  auto* timerPut = timer->add_subcommand("put", "replaces the schedule by the lines of FILE");
  timerPut->add_option("file", o.TimerFile, "FILE")->required();
  timer->add_subcommand("clear", "empties the schedule");
  for (CLI::App* sub : {ports, info, send, learn, transfer, set, clock, timer, timerGet, timerPut})
    sub->fallthrough();

  const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
  if (lang == Language::Japanese) {
    app.failure_message([](const CLI::App*, const CLI::Error& e) { return JapaneseParseFailure(e.get_exit_code(), e.what()); });
  }
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  std::ostringstream out, err;
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 says only that a subcommand is required when the word is unknown.
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && !app.remaining().empty() &&
        app.get_subcommands().empty()) {
      *env.Err << "zecon-cli: " << Say(lang, "{} というサブコマンドはありません (--help)", {app.remaining().front()})
               << "\n";
      return kExitRefused;
    }
    const int status = app.exit(e, out, err);
    *env.Out << out.str();
    *env.Err << err.str();
    return status == 0 ? kExitDone : kExitRefused;
  }

  Runner runner(o, env);
  runner.RemoveSaveLeftoversOfItsFile(learn->parsed() && !o.Register.empty(), timerGet->parsed());
  if (*ports) return runner.Guard([&] { return runner.Ports(); });
  if (*info) return runner.Guard([&] { return runner.Info(); });
  if (*send) return runner.Guard([&] { return runner.Send(); });
  if (*learn) return runner.Guard([&] { return runner.Learn(); });
  if (*transfer) return runner.Guard([&] { return runner.Transfer(); });
  if (*set) return runner.Guard([&] { return runner.Set(); });
  if (*clock) return runner.Guard([&] { return runner.Clock(); });
  if (*timerGet) return runner.Guard([&] { return runner.TimerGet(); });
  if (*timerPut) return runner.Guard([&] { return runner.TimerPut(); });
  return runner.Guard([&] { return runner.TimerClear(); });
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TCliEnvironment& env) {
  // Whatever a command did not expect still ends in a message and a status
  // of its own, not in an abort.
  auto fail = [&env](std::string_view what) {
    const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
    if (env.Err) *env.Err << "zecon-cli: " << Say(lang, "予期しないエラーです: {}", {what}) << "\n";
    return kExitUnexpected;
  };
  try {
    return RunCliCommand(args, env);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& e) {
    return fail(ForTerminal(e.what()));
  } catch (...) {
    return fail("?");
  }
}

}  // namespace zecon::cli