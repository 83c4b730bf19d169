// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the command line's words wired to the subcommands (CLI11), and
// the last catch that turns anything unexpected into a message.
#include "Cli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "CliContext.h"
#include "DeviceCommands.h"
#include "ListCommand.h"
#include "PortsCommand.h"
#include "ServeCommand.h"
#include "SignalCommands.h"
#include "TerminalText.h"
#include "TimerCommands.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

namespace {

// The options every subcommand takes, before or after its name: listed in
// each subcommand's --help, bound to the same variables wherever they stand.
void AddCommonOptions(CLI::App& app, TCommonOptions& o) {
  const std::string group = "Common options";
  app.add_option("--port", o.Port, "COM1..COM5 (from [Ports] of ZeCon.ini) or a device path")->group(group);
  app.add_option("--handshake", o.Handshake,
                 "none|cts-dsr for a device path given with --port (default: that of the COM port in ZeCon.ini "
                 "naming the same device, else cts-dsr)")
      ->check(CLI::IsMember({"none", "cts-dsr"}))
      ->group(group);
  app.add_option("--registry", o.Registry, "the registry file (default: the file named in ZeCon.ini)")->group(group);
  app.add_option("--config", o.Config, "the settings file (default: $XDG_CONFIG_HOME/ZeCon.ini)")->group(group);
  app.add_flag("-q,--quiet", o.Quiet, "no progress messages")->group(group);
  app.add_flag("-v,--verbose", o.Verbose, "every byte sent to the unit and read from it, with its time, on standard error")
      ->group(group);
  app.add_flag("--json", o.Json, "data and results as JSON; a failure as {\"error\", \"status\"}")->group(group);
}

int RunCliCommand(const std::vector<std::string>& args, TCliEnvironment& env) {
  TCommonOptions o;
  TSendOptions sendOptions;
  TLearnOptions learnOptions;
  TTransferOptions transferOptions;
  TSetOptions setOptions;
  bool fromPc = false;
  std::string timerFile;
  TServeOptions serveOptions;
  CLI::App app{"zecon-cli: drives the ZEKU-17 learning remote unit on a serial line", "zecon-cli"};
  app.set_version_flag("--version", std::string("zecon-cli ") + ZECON_VERSION_TEXT);
  app.require_subcommand(1);
  // The common options may stand before or after the subcommand.
  app.fallthrough();
  AddCommonOptions(app, o);

  auto* ports = app.add_subcommand("ports", "serial devices, whether each is free, and COM1..COM5");
  auto* info = app.add_subcommand("info", "the unit's seven settings and its timer schedule");
  auto* list = app.add_subcommand("list", "the registered buttons, with the panel's caption of each");
  auto* send = app.add_subcommand("send", "sends a registered button, or a code with --code");
  send->add_option("button", sendOptions.Button,
                   "MAKER CATEGORY NUMBER, or MAKER CATEGORY CAPTION (the panel's caption; CATEGORY may "
                   "also be TV or VTR)")
      ->expected(3);
  send->add_option("--code", sendOptions.Code, "a ROM code (12*) or RAM memory (12#)");
  send->add_option("--first", sendOptions.First, "which entry of a button goes first (default: FirstSend of ZeCon.ini)")
      ->check(CLI::IsMember({"code", "data"}));
  send->add_option("--count", sendOptions.Count, "presses, one exchange each (default 1)")->check(CLI::Range(1, 100));
  auto* learn = app.add_subcommand("learn", "learning, then reception; prints the signal text");
  learn->add_option("--register", learnOptions.Register, "MAKER CATEGORY NUMBER to register the signal to")->expected(3);
  learn->add_option("--comment", learnOptions.Comment, "the comment of the registered entry");
  learn->add_option("--correct", learnOptions.Correct, "corrects the output ratio by N");
  learn->add_option("--wait", learnOptions.Wait, "seconds to wait for the remote when not on a terminal")
      ->check(CLI::Range(0.0, 600.0));
  auto* transfer = app.add_subcommand("transfer", "a signal into a numbered memory of the unit");
  transfer->add_option("--memory", transferOptions.Memory, "the memory number")->required();
  transfer->add_option("--signal", transferOptions.Signal, "the signal text");
  transfer->add_option("button", transferOptions.Button, "MAKER CATEGORY NUMBER of a DATA entry")->expected(3);
  auto* set = app.add_subcommand("set", "sets one of the unit's settings");
  set->add_option("setting", setOptions.Kind, "date|time|adjust|password|answer|wait|ratio")
      ->required()
      ->check(CLI::IsMember({"date", "time", "adjust", "password", "answer", "wait", "ratio"}));
  set->add_option("value", setOptions.Value, "the value, as the device page takes it")->required();
  auto* clock = app.add_subcommand("clock", "sets the unit's date and time");
  clock->add_flag("--from-pc", fromPc, "from the PC clock")->required();
  auto* timer = app.add_subcommand("timer", "the timer schedule as a text file of timer lines");
  timer->require_subcommand(1);
  auto* timerGet = timer->add_subcommand("get", "reads the schedule (to FILE, or standard output for - or none)");
  timerGet->add_option("file", timerFile, "FILE, or - for standard output");
  auto* timerPut = timer->add_subcommand("put", "replaces the schedule by the lines of FILE (- for standard input)");
  timerPut->add_option("file", timerFile, "FILE, or - for standard input")->required();
  auto* timerClear = timer->add_subcommand("clear", "empties the schedule");
  auto* serve = app.add_subcommand("serve", "the registered buttons for Home Assistant (MQTT), LIRC clients and a phone's browser");
  serve->add_option("--mqtt", serveOptions.MqttUrl, "mqtt://[USER@]HOST[:PORT] or mqtts://... (default: Url of [Mqtt])");
  serve->add_option("--mqtt-ca", serveOptions.MqttCa, "the CA certificate of a TLS broker (PEM)");
  serve->add_option("--mqtt-password-file", serveOptions.MqttPasswordFile,
                    "the file holding the broker's password (else $ZECON_MQTT_PASSWORD)");
  serve->add_option("--discovery-prefix", serveOptions.DiscoveryPrefix, "Home Assistant's discovery prefix (default homeassistant)");
  serve->add_option("--node-id", serveOptions.NodeId, "the unit's id in the topics (default: from the host and the port's device)");
  serve->add_option("--name", serveOptions.Name, "the device's name in Home Assistant");
  serve->add_option("--lirc", serveOptions.Lirc, "a socket that speaks lircd's protocol, at PATH (default: Socket of [Lirc], "
                                      "else $XDG_RUNTIME_DIR/lirc/lircd, else /run/lirc/lircd)")
      ->expected(0, 1)
      ->type_name("[PATH]");
  serve->add_option("--lirc-listen", serveOptions.LircListen,
                    "the lircd socket also on TCP, as lircd --listen (default 127.0.0.1:8765)")
      ->expected(0, 1)
      ->type_name("[[ADDR:]PORT]");
  serve->add_option("--http", serveOptions.Http, "the phone page on [ADDR:]PORT (127.0.0.1 unless ADDR is given)")
      ->type_name("[ADDR:]PORT");
  serve->add_flag("--http-new-token", serveOptions.HttpNewToken, "a new access token for the page (the old address stops working)");
  serve->add_option("--http-cert", serveOptions.HttpCert, "the page over TLS: its certificate (PEM), with --http-key");
  serve->add_option("--http-key", serveOptions.HttpKey, "the page over TLS: the certificate's key (PEM), with --http-cert");
  serve->add_flag("--take-over", serveOptions.TakeOver, "take the place of a running service of the same node id");
  std::vector<std::string> helpWords;
  auto* help = app.add_subcommand("help", "help of the program, or of a subcommand (help timer get)");
  help->add_option("subcommand", helpWords, "SUBCOMMAND [SUBCOMMAND]");
  // For the shell completion, one word a line: the makers of the registry,
  // and the captions of a maker's buttons in a category. Not in the help.
  auto* complete = app.add_subcommand("complete", "")->group("");
  complete->require_subcommand(1);
  auto* completeMakers = complete->add_subcommand("makers", "");
  std::vector<std::string> captionsOf;
  auto* completeCaptions = complete->add_subcommand("captions", "");
  completeCaptions->add_option("button", captionsOf, "MAKER CATEGORY")->required()->expected(2);
  for (CLI::App* sub : {ports, info, list, send, learn, transfer, set, clock, timer, timerGet, timerPut, timerClear,
                        help, complete, completeMakers, completeCaptions, serve}) {
    sub->fallthrough();
    AddCommonOptions(*sub, o);
  }

  const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
  if (lang == Language::Japanese) {
    app.failure_message([](const CLI::App*, const CLI::Error& e) { return JapaneseParseFailure(e.get_exit_code(), e.what()); });
  }
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  std::ostringstream out, err;
  // Parsing may fail before --json is taken: the word itself asks for it.
  const bool asJson = std::find(args.begin(), args.end(), "--json") != args.end();
  auto refuse = [&](const std::string& message) {
    *env.Err << "zecon-cli: " << message << "\n";
    if (asJson) *env.Out << ErrorJson(message, kExitRefused).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return kExitRefused;
  };
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 says only that a subcommand is required when the word is unknown.
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && !app.remaining().empty() &&
        app.get_subcommands().empty()) {
      return refuse(Say(lang, "{} というサブコマンドはありません (--help)", {app.remaining().front()}));
    }
    const int status = app.exit(e, out, err);
    *env.Out << out.str();
    if (status == 0) return kExitDone;
    // CLI11 ends its message with a line break and may add a hint line.
    std::string message = err.str();
    *env.Err << message;
    if (asJson) {
      const std::size_t end = message.find('\n');
      *env.Out << ErrorJson(message.substr(0, end), kExitRefused).dump(2, ' ', false, json::error_handler_t::replace)
                << "\n";
    }
    return kExitRefused;
  }

  // Refused here, not by CLI11, so that the message is the catalogue's.
  if (o.Quiet && o.Verbose) return refuse(Say(lang, "-q (--quiet) と -v (--verbose) は同時に指定できません"));

  if (*help) {
    // The words name a subcommand and, for timer, one of its own.
    const CLI::App* shown = &app;
    std::string path = app.get_name();  // as its usage line names the shown one
    for (const std::string& word : helpWords) {
      const CLI::App* next = nullptr;
      for (const CLI::App* sub : shown->get_subcommands([](const CLI::App*) { return true; })) {
        if (sub->get_name() == word && !sub->get_group().empty()) next = sub;
      }
      if (next == nullptr) return refuse(Say(lang, "{} というサブコマンドはありません (--help)", {word}));
      shown = next;
      path += " " + word;
    }
    // Through the formatter: App::help would show the help subcommand's own help.
    *env.Out << app.get_formatter()->make_help(shown, path, CLI::AppFormatMode::Normal);
    return kExitDone;
  }

  TCliContext context(o, env);
  // What saves killed half-way left beside the file the command writes goes
  // first: the registry of "learn --register", the file of "timer get".
  if (learn->parsed() && !learnOptions.Register.empty()) context.RemoveRegistrySaveLeftovers();
  if (timerGet->parsed() && !timerFile.empty() && timerFile != kStandardStream)
    context.RemoveSaveLeftoversOf(timerFile);
  // Every subcommand reads the settings (the ports, the registry, the
  // broker): a settings file that cannot be read ends it before anything.
  auto guarded = [&](auto command) {
    return context.Guard([&] {
      context.CheckSettingsFile();
      return command();
    });
  };
  if (*ports) return guarded([&] { return Ports(context); });
  if (*info) return guarded([&] { return Info(context); });
  if (*list) return guarded([&] { return List(context); });
  if (*send) return guarded([&] { return Send(context, sendOptions); });
  if (*learn) return guarded([&] { return Learn(context, learnOptions); });
  if (*transfer) return guarded([&] { return Transfer(context, transferOptions); });
  if (*set) return guarded([&] { return Set(context, setOptions); });
  if (*clock) return guarded([&] { return Clock(context); });
  if (*serve) return guarded([&] { return Serve(context, serveOptions); });
  if (*completeMakers) return guarded([&] { return CompleteMakers(context); });
  if (*completeCaptions) return guarded([&] { return CompleteCaptions(context, captionsOf[0], captionsOf[1]); });
  if (*timerGet) return guarded([&] { return TimerGet(context, timerFile); });
  if (*timerPut) return guarded([&] { return TimerPut(context, timerFile); });
  return guarded([&] { return TimerClear(context); });
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TCliEnvironment& env) {
  // Whatever a command did not expect still ends in a message and a status
  // of its own, not in an abort.
  auto fail = [&env, &args](std::string_view what) {
    const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
    const std::string message = Say(lang, Japanese(TMessage::Unexpected), {what});
    if (env.Err) *env.Err << "zecon-cli: " << message << "\n";
    if (env.Out && std::find(args.begin(), args.end(), "--json") != args.end())
      *env.Out << ErrorJson(message, kExitUnexpected).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return kExitUnexpected;
  };
  int status = kExitUnexpected;
  try {
    status = RunCliCommand(args, env);
  } catch (const std::bad_alloc&) {
    status = fail("out of memory");
  } catch (const std::exception& e) {
    status = fail(ForTerminal(e.what()));
  } catch (...) {
    status = fail("?");
  }
  // What the command printed is its result (a learned signal, the unit's
  // settings): output that did not all get out is a failure of the command.
  if (env.Out && !env.Out->flush()) {
    const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
    const int error = env.OutError && env.OutError() != 0 ? env.OutError() : EIO;
    if (env.Err)
      *env.Err << "zecon-cli: " << Say(lang, "{} に書き込めません: {}", {Say(lang, "標準出力"), std::strerror(error)})
               << "\n";
    // A command that failed keeps its own status; its message came first.
    if (status == kExitDone) status = kExitFileError;
  }
  return status;
}

}  // namespace zecon::cli