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
#include "core/files/Errors.h"
#include "core/link/DeviceLock.h"
#include "core/link/PosixSerialPort.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

namespace {

// Standard input or output on its descriptor, unbuffered, keeping the errno
// of the first read or write that failed: a read error is then told from
// the end of the input, and a failed write has its reason.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, bytes + done, static_cast<std::size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (error_ == 0) error_ = n < 0 ? errno : EIO;
        break;
      }
      done += n;
    }
    return done;
  }
  int_type underflow() override {
    for (;;) {
      const ssize_t n = ::read(fd_, &byte_, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && error_ == 0) error_ = errno;
      if (n <= 0) return traits_type::eof();
      setg(&byte_, &byte_, &byte_ + 1);
      return traits_type::to_int_type(byte_);
    }
  }
  std::streamsize xsgetn(char* bytes, std::streamsize count) override {
    std::streamsize done = 0;
    if (gptr() < egptr()) {  // the byte underflow gave, not yet taken
      bytes[done++] = *gptr();
      gbump(1);
    }
    while (done < count) {
      const ssize_t n = ::read(fd_, bytes + done, static_cast<std::size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && error_ == 0) error_ = errno;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }

 private:
  int fd_;
  int error_ = 0;
  char byte_ = 0;
};

}  // namespace

TCliEnvironment TCliEnvironment::Standard() {
  static DescriptorBuffer output(STDOUT_FILENO), input(STDIN_FILENO);
  static std::ostream out(&output);
  static std::istream in(&input);
  TCliEnvironment env;
  env.Out = &out;
  env.Err = &std::cerr;
  env.In = &in;
  env.OutError = [] { return output.Error(); };
  env.InError = [] { return input.Error(); };
  env.InputIsTerminal = isatty(STDIN_FILENO) != 0;
  env.Now = [] { return std::chrono::system_clock::now(); };
  env.Ticks = CliSession::RealTicks;
  env.LockFolders = DefaultLockFolders();
  env.Devices = SerialDevices;
  return env;
}

json ErrorJson(const std::string& message, int status) {
  return {{"error", message}, {"status", status}};
}

namespace {

// The options every subcommand takes, before or after its name: listed in
// each subcommand's --help, bound to the same variables wherever they stand.
void AddCommonOptions(CLI::App& app, TOptions& o) {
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
  app.add_flag("--json", o.Json, "data and results as JSON; a failure as {\"error\", \"status\"}")->group(group);
}

int RunCliCommand(const std::vector<std::string>& args, TCliEnvironment& env) {
  TOptions o;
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
  send->add_option("button", o.Button,
                   "MAKER CATEGORY NUMBER, or MAKER CATEGORY CAPTION (the panel's caption; CATEGORY may "
                   "also be TV or VTR)")
      ->expected(3);
  send->add_option("--code", o.Code, "a ROM code (12*) or RAM memory (12#)");
  send->add_option("--first", o.First, "which entry of a button goes first (default: FirstSend of ZeCon.ini)")
      ->check(CLI::IsMember({"code", "data"}));
  send->add_option("--count", o.Count, "presses, one exchange each (default 1)")->check(CLI::Range(1, 100));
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
  auto* timerGet = timer->add_subcommand("get", "reads the schedule (to FILE, or standard output for - or none)");
  timerGet->add_option("file", o.TimerFile, "FILE, or - for standard output");
  auto* timerPut = timer->add_subcommand("put", "replaces the schedule by the lines of FILE (- for standard input)");
  timerPut->add_option("file", o.TimerFile, "FILE, or - for standard input")->required();
  auto* timerClear = timer->add_subcommand("clear", "empties the schedule");
  auto* serve = app.add_subcommand("serve", "the registered buttons as Home Assistant buttons over MQTT");
  serve->add_option("--mqtt", o.MqttUrl, "mqtt://[USER@]HOST[:PORT] or mqtts://... (default: Url of [Mqtt])");
  serve->add_option("--mqtt-ca", o.MqttCa, "the CA certificate of a TLS broker (PEM)");
  serve->add_option("--mqtt-password-file", o.MqttPasswordFile,
                    "the file holding the broker's password (else $ZECON_MQTT_PASSWORD)");
  serve->add_option("--discovery-prefix", o.DiscoveryPrefix, "Home Assistant's discovery prefix (default homeassistant)");
  serve->add_option("--node-id", o.NodeId, "the unit's id in the topics (default: from the host and the port's device)");
  serve->add_option("--name", o.Name, "the device's name in Home Assistant");
  serve->add_flag("--take-over", o.TakeOver, "take the place of a running service of the same node id");
  std::vector<std::string> helpWords;
  auto* help = app.add_subcommand("help", "help of the program, or of a subcommand (help timer get)");
  help->add_option("subcommand", helpWords, "SUBCOMMAND [SUBCOMMAND]");
  // For the shell completion: the makers of the registry, one a line. Not in the help.
  std::string completeWhat;
  auto* complete = app.add_subcommand("complete", "")->group("");
  complete->add_option("what", completeWhat, "makers")->required()->check(CLI::IsMember({"makers"}));
  for (CLI::App* sub : {ports, info, list, send, learn, transfer, set, clock, timer, timerGet, timerPut, timerClear,
                        help, complete, serve}) {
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

  Runner runner(o, env);
  runner.RemoveSaveLeftoversOfItsFile(learn->parsed() && !o.Register.empty(),
                                      timerGet->parsed() && o.TimerFile != "-");
  // Every subcommand reads the settings (the ports, the registry, the
  // broker): a settings file that cannot be read ends it before anything.
  auto guarded = [&](int (Runner::*command)()) {
    return runner.Guard([&] {
      runner.CheckSettingsFile();
      return (runner.*command)();
    });
  };
  if (*ports) return guarded(&Runner::Ports);
  if (*info) return guarded(&Runner::Info);
  if (*list) return guarded(&Runner::List);
  if (*send) return guarded(&Runner::Send);
  if (*learn) return guarded(&Runner::Learn);
  if (*transfer) return guarded(&Runner::Transfer);
  if (*set) return guarded(&Runner::Set);
  if (*clock) return guarded(&Runner::Clock);
  if (*serve) return guarded(&Runner::Serve);
  if (*complete) return guarded(&Runner::CompleteMakers);
  if (*timerGet) return guarded(&Runner::TimerGet);
  if (*timerPut) return guarded(&Runner::TimerPut);
  return guarded(&Runner::TimerClear);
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