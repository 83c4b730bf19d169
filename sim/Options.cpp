#include "Options.h"

#include <charconv>

namespace zecon::sim {
namespace {

bool ParseCount(const std::string& text, long long max, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
         value <= max;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options that take a value accept it as the next argument or after "=".
    std::string name = arg;
    std::optional<std::string> inlineValue;
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto count = [&](long long max, long long& out) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseCount(text, max, out)) {
        error = name + " needs a whole number from 0 to " + std::to_string(max) + ", not '" +
                text + "'";
        return false;
      }
      return true;
    };
    auto flag = [&]() {
      if (inlineValue) {
        error = name + " takes no value";
        return false;
      }
      return true;
    };

    std::string text;
    long long n = 0;
    if (name == "--help" || name == "-h") {
      if (!flag()) return false;
      options.help = true;
    } else if (name == "--version") {
      if (!flag()) return false;
      options.version = true;
    } else if (name == "--link") {
      if (!value(text)) return false;
      options.link = text;
    } else if (name == "--state") {
      if (!value(text)) return false;
      options.stateFile = text;
    } else if (name == "--log") {
      if (!value(text)) return false;
      options.logFile = text;
    } else if (name == "--learn") {
      if (!value(text)) return false;
      options.learn.push_back(text);
    } else if (name == "--learn-file") {
      if (!value(text)) return false;
      options.learnFiles.push_back(text);
    } else if (name == "--info-reply") {
      if (!value(text)) return false;
      options.infoReplyFile = text;
    } else if (name == "--no-pace") {
      if (!flag()) return false;
      options.pace = false;
    } else if (name == "--silent") {
      if (!flag()) return false;
      options.faults.silent = true;
    } else if (name == "--noise") {
      if (!count(10000, n)) return false;
      options.faults.noise = static_cast<std::size_t>(n);
    } else if (name == "--reply-length") {
      if (!count(1'000'000, n)) return false;
      options.faults.replyLength = static_cast<std::size_t>(n);
    } else if (name == "--unanswered-repeats") {
      if (!flag()) return false;
      options.faults.unansweredRepeats = true;
    } else if (name == "--slow-reply") {
      if (!count(600'000, n)) return false;
      options.slowReplyMs = static_cast<int>(n);
    } else {
      error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
  }
  return true;
}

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
