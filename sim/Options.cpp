// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace zecon::sim {
namespace {

// Turns the argument list into a SimOptions and keeps the help text beside it. ParseOptions
// registers the names with CLI11, which writes strings and flags straight into the caller's
// fields, while the counts stay text until ParseCount accepts them. On a mismatch, MismatchText
// walks the original arguments again to find the words for it. A failure leaves one message in
// `error` and returns false; some fields may be filled by then, so `options` is meaningful only
// after true.
bool ParseCount(const std::string& text, long long max, long long& value) {
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
  // comparison with the end refuses it. A number too large for long long shows in `ec`.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
         value <= max;
}

// The two ways an argument fails to match its option, in the words the
// simulator has always used: a flag given a value, or an option whose value
// is missing (at the end, or where the next option follows at once).
std::string MismatchText(const CLI::App& app, const std::vector<std::string>& args,
                         const std::string& fallback) {
  // Cuts at "=" first, so that "--log=x" is recognised as "--log".
  auto known = [&](const std::string& arg) {
    return app.get_option_no_throw(arg.substr(0, arg.find('='))) != nullptr;
  };
  // The first argument in typed order that fits either case decides the message: "--silent=0"
  // gives "--silent takes no value", and "--link --log x" gives "--link needs a value".
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::size_t eq = args[i].find('=');
    const std::string name = args[i].substr(0, eq);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr) continue;
    if (eq != std::string::npos && option->get_expected_max() == 0) return name + " takes no value";
    if (eq == std::string::npos && option->get_expected_min() > 0 &&
        (i + 1 == args.size() || known(args[i + 1])))
      return name + " needs a value";
  }
  // Reached for mismatches of another sort, such as "--link a --link b"; CLI11's own words then
  // stand.
  return fallback;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
  CLI::App app{"zeku17-sim", "zeku17-sim"};
  // The help is HelpText, shown by main; unknown arguments are told apart below.
  app.set_help_flag();
  // Unknown arguments are collected in remaining() instead of throwing, which lets the parse
  // finish and the check after it word the refusal.
  app.allow_extras();
  auto flag = [&](const std::string& name, bool& value) {
    // Without this a flag would accept "--silent=false" as a setting; now a contradicting value is
    // a mismatch.
    app.add_flag(name, value)->disable_flag_override();
  };
  flag("-h,--help", options.help);
  flag("--version", options.version);
  app.add_option("--link", options.link);
  app.add_option("--state", options.stateFile);
  app.add_option("--log", options.logFile);
  app.add_option("--learn", options.learn);
  app.add_option("--learn-file", options.learnFiles);
  app.add_option("--info-reply", options.infoReplyFile);
  bool noPace = false;
  flag("--no-pace", noPace);
  flag("--silent", options.faults.silent);
  flag("--unanswered-repeats", options.faults.unansweredRepeats);
  // Counts are read as text and checked here, so that a refusal names the range.
  struct Count {
    std::string name;
    long long max;
    // Stays empty when the option was not given, which keeps "absent" apart from an explicit 0.
    std::optional<std::string> text;
    long long value = 0;
  };
  // The order matters: the results are picked out by index at the end of the function. The maxima
  // also keep the later casts in range, 600000 fitting an int.
  Count counts[] = {{"--noise", 10000, {}}, {"--reply-length", 1'000'000, {}}, {"--slow-reply", 600'000, {}}};
  // CLI11 keeps references to these `text` members until the parse, so the loop must bind the
  // array's own elements, not copies.
  for (Count& count : counts) app.add_option(count.name, count.text);

  // CLI11 takes a vector back to front: {"--link", "p"} goes in as {"p", "--link"}. `args` itself
  // stays in typed order for MismatchText.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    // ArgumentMismatch derives from ParseError, so its handler has to come first.
    error = MismatchText(app, args, e.what());
    return false;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  if (!app.remaining().empty()) {
    error = "unknown option '" + app.remaining().front() + "' (see --help)";
    return false;
  }
  for (Count& count : counts) {
    if (!count.text) continue;
    if (!ParseCount(*count.text, count.max, count.value)) {
      error = count.name + " needs a whole number from 0 to " + std::to_string(count.max) +
              ", not '" + *count.text + "'";
      return false;
    }
  }
  options.pace = !noPace;
  // Assigned only when given, so an absent count leaves the caller's default alone.
  if (counts[0].text) options.faults.noise = static_cast<std::size_t>(counts[0].value);
  if (counts[1].text) options.faults.replyLength = static_cast<std::size_t>(counts[1].value);
  if (counts[2].text) options.slowReplyMs = static_cast<int>(counts[2].value);
  return true;
}

// Written by hand, not generated from the registrations above, so a new option or default must be
// entered in both places.
std::string HelpText() {
  return R"(Usage: zeku17-sim [options]

Simulates a ZEKU-17 learning infrared remote unit behind a pseudo-terminal.
The terminal's path is the first line written to standard output; open it as
the unit's serial port. Stop with SIGTERM or Ctrl-C.

Options:
  --link PATH          also make PATH a symlink to the terminal (an old symlink
                       there is replaced; removed at exit)
  --state FILE         load the unit's state (memories, learned signal, clock,
                       settings, timer schedule) from FILE, save it after every change
  --log FILE           append one JSON line per command taken and per signal sent
  --learn SIGNAL       signal text that "L99" learns; repeat for more, taken in turn
  --learn-file FILE    the same, read from FILE (white space is ignored)
                       without either, "L99" learns built-in signals in turn
  --info-reply FILE    answer "I" with the bytes of FILE, verbatim
  --no-pace            do not pace reading and writing at 9600 baud
Faults:
  --silent             never answer anything
  --noise N            send N noise bytes ("?") before each "A"
  --reply-length N     cut the replies to "I" and "D199" to N bytes
  --slow-reply MS      wait MS milliseconds before each reply
  --unanswered-repeats answer only the first "Q" of each handshake, not the
                       "Q"s the PC repeats while it waits; with --slow-reply
                       over a second the reply to "I" or "D199" then comes
                       too late and alone, and the PC's reply time-out shows
  --help               show this text
  --version            show the version

With ZeCon:
  zecon --simulator    ZeCon starts zeku17-sim itself (found next to zecon, in
                       $ZECON_SIM or on PATH) and leads every COM port to it;
                       pass options on with --sim-arg, e.g. --sim-arg=--log
                       --sim-arg=/tmp/unit.log
  or start it yourself with a fixed path and name that path as a port in
  ZeCon.ini ($XDG_CONFIG_HOME/ZeCon.ini, by default ~/.config/ZeCon.ini):
    zeku17-sim --link /tmp/zeku17
    [Ports]
    COM1=/tmp/zeku17
  then pick COM1 under 通信ポート in ZeCon.
)";
}

}  // namespace zecon::sim
