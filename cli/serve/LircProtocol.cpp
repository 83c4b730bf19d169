// SPDX-License-Identifier: GPL-3.0-or-later
// lircd's protocol: lines, directives and replies (LircProtocol.h says which
// of lircd's ways are kept).
#include "serve/LircProtocol.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/text/ByteText.h"

namespace zecon::cli::serve::lirc {

namespace {

// lircd splits its arguments at spaces and tabs (its WHITE_SPACE).
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string Quoted(std::string_view what, std::string_view name) {
  std::string text(what);
  text += ": \"";
  text += name;
  text += '"';
  return text;
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

std::string Begin(std::string_view line, std::string_view status) {
  std::string reply = "BEGIN\n";
  reply += line;
  reply += '\n';
  reply += status;
  reply += '\n';
  return reply;
}

void AppendData(std::string& reply, const std::vector<std::string>& data) {
  reply += "DATA\n";
  reply += std::to_string(data.size());
  reply += '\n';
  for (const std::string& line : data) {
    reply += OneLine(line);
    reply += '\n';
  }
}

int CategoryIndex(std::string_view category) {
  constexpr std::string_view kCategories[] = {"TV1", "TV2", "VTR1", "VTR2", "USER"};
  for (int i = 0; i < 5; ++i)
    if (category == kCategories[i]) return i + 1;
  return 0;
}

TPlan Answer(std::string reply) {
  TPlan plan;
  plan.Reply = std::move(reply);
  return plan;
}

// A trailing count of SEND_ONCE: digits, or a sign and digits (lircd's
// strtol takes "-1", then refuses it as too many).
bool IsCountWord(std::string_view word) {
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void TLineSplitter::Feed(std::string_view bytes, std::vector<TLine>& out) {
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, newline);
    if (dropping_) {
      if (newline == std::string_view::npos) return;
      dropping_ = false;
    } else if (partial_.size() + piece.size() > kLineLimit) {
      const std::size_t room = kLineLimit - partial_.size();
      partial_.append(piece.substr(0, room));
      out.push_back({std::move(partial_), true});
      partial_.clear();
      // A line that ends just past the limit is wholly dropped here.
      dropping_ = newline == std::string_view::npos;
    } else if (newline == std::string_view::npos) {
      partial_.append(piece);
      return;
    } else {
      partial_.append(piece);
      out.push_back({std::move(partial_), false});
      partial_.clear();
    }
    if (newline == std::string_view::npos) return;
    bytes.remove_prefix(newline + 1);
  }
}

std::string SuccessReply(std::string_view line, const std::vector<std::string>& data) {
  std::string reply = Begin(line, "SUCCESS");
  if (!data.empty()) AppendData(reply, data);
  reply += "END\n";
  return reply;
}

std::string ErrorReply(std::string_view line, std::string_view text) {
  std::string reply = Begin(line, "ERROR");
  AppendData(reply, {std::string(text)});
  reply += "END\n";
  return reply;
}

std::string VersionReply(std::string_view line, std::string_view version) {
  std::string reply = Begin(line, "SUCCESS");
  AppendData(reply, {std::string(version)});
  reply += "END\n";
  return reply;
}

std::string UnknownRemote(std::string_view name) { return Quoted("unknown remote", name); }
std::string UnknownCommand(std::string_view name) { return Quoted("unknown command", name); }
std::string UnknownDirective(std::string_view word) { return Quoted("unknown directive", word); }

std::string TooLongReply(std::string_view prefix) {
  return ErrorReply(prefix, "bad send packet (longer than " + std::to_string(kLineLimit) + " bytes)");
}

std::vector<std::string> Remotes(const std::vector<TButton>& buttons) {
  std::vector<std::string> makers;
  for (const TButton& button : buttons)
    if (std::find(makers.begin(), makers.end(), button.Maker) == makers.end()) makers.push_back(button.Maker);
  return makers;
}

std::string KeyLine(const TButton& button) {
  const unsigned long long code =
      static_cast<unsigned long long>(CategoryIndex(button.Category)) * 256 +
      static_cast<unsigned long long>(std::clamp(button.Number, 0, 255));
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", code);
  return std::string(digits) + " " + button.KeyName;
}

std::optional<std::string> FindRemote(const std::vector<TButton>& buttons, std::string_view name) {
  for (const TButton& button : buttons)
    if (button.Maker == name) return button.Maker;
  for (const TButton& button : buttons)
    if (EqualsIgnoringAsciiCase(button.Maker, name)) return button.Maker;
  return std::nullopt;
}

TFoundKey FindKey(const std::vector<TButton>& buttons, std::string_view maker, std::string_view name) {
  // Each way in turn; the first that finds any decides. A key name is one
  // button's; a caption may stand on several (two panels' "1").
  const auto by = [&](auto matches) -> std::vector<const TButton*> {
    std::vector<const TButton*> found;
    for (const TButton& button : buttons)
      if (button.Maker == maker && matches(button)) found.push_back(&button);
    return found;
  };
  const std::vector<const TButton*> tries[] = {
      by([&](const TButton& b) { return b.KeyName == name; }),
      by([&](const TButton& b) { return EqualsIgnoringAsciiCase(b.KeyName, name); }),
      by([&](const TButton& b) { return !b.Caption.empty() && b.Caption == name; }),
      by([&](const TButton& b) { return !b.Caption.empty() && EqualsIgnoringAsciiCase(b.Caption, name); }),
  };
  for (const std::vector<const TButton*>& found : tries) {
    if (found.size() == 1) return {*found[0], ""};
    if (found.size() > 1) {
      std::string names;
      for (const TButton* button : found) names += (names.empty() ? "" : ", ") + button->KeyName;
      return {std::nullopt, Quoted("ambiguous command", name) + " (" + names + ")"};
    }
  }
  return {std::nullopt, UnknownCommand(name)};
}

TPlan PlanCommand(std::string_view line, const std::vector<TButton>& buttons, std::string_view version) {
  // A DOS line end is dropped for reading, kept in the echo.
  std::string_view text = line;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return Answer(ErrorReply(line, "bad send packet"));
  const std::size_t wordEnd = std::min(text.find_first_of(" \t", start), text.size());
  const std::string_view directive = text.substr(start, wordEnd - start);
  // What follows the directive and the one space or tab after it, as lircd
  // hands it on (DRV_OPTION quotes it).
  const std::string_view rest = wordEnd < text.size() ? text.substr(wordEnd + 1) : std::string_view();
  const std::vector<std::string_view> args = Words(rest);
  const auto is = [&](std::string_view name) { return EqualsIgnoringAsciiCase(directive, name); };
  const auto error = [&](std::string_view why) { return Answer(ErrorReply(line, why)); };

  // lircd's parse_rc: the remote, then the key, each checked as it comes;
  // `needed` of them must be there, and no more than `most` words.
  std::optional<std::string> maker;
  std::optional<TButton> key;
  const auto remoteAndKey = [&](std::size_t needed, std::size_t most) -> std::optional<std::string> {
    if (!args.empty()) {
      maker = FindRemote(buttons, args[0]);
      if (!maker) return UnknownRemote(args[0]);
    }
    if (args.size() > 1) {
      TFoundKey found = FindKey(buttons, *maker, args[1]);
      if (!found.Button) return found.Error;
      key = std::move(found.Button);
    }
    if (args.size() > most) return std::string("bad send packet (trailing ws)");
    if (needed > 0 && !maker) return std::string("remote missing");
    if (needed > 1 && !key) return std::string("code missing");
    return std::nullopt;
  };

  if (is("LIST")) {
    if (const auto why = remoteAndKey(0, 2)) return error(*why);
    if (!maker) return Answer(SuccessReply(line, Remotes(buttons)));
    if (!key) {
      std::vector<std::string> keys;
      for (const TButton& button : buttons)
        if (button.Maker == *maker) keys.push_back(KeyLine(button));
      return Answer(SuccessReply(line, keys));
    }
    return Answer(SuccessReply(line, {KeyLine(*key)}));
  }
  if (is("SEND_ONCE")) {
    // SEND_ONCE remote key [key...] [count]: a last word of digits after a
    // key is the count, as lircd reads its third word.
    if (const auto why = remoteAndKey(2, args.size())) return error(*why);
    std::size_t keyWords = args.size() - 1;
    int count = 1;
    if (keyWords > 1 && IsCountWord(args.back())) {
      --keyWords;
      const std::string_view word = args.back();
      long long value = 0;
      const char* first = word.data() + (word[0] == '+' ? 1 : 0);
      const auto parsed = std::from_chars(first, word.data() + word.size(), value);
      if (parsed.ec != std::errc() || value < 0 || value > kCountLimit)
        return error("too many repeats: \"" + std::string(word) + "\" > \"" + std::to_string(kCountLimit) + "\"");
      // irsend sends no count for --count=0 or 1: one press.
      count = std::max(1, static_cast<int>(value));
    }
    TPlan plan;
    plan.Kind = TPlan::TKind::SendOnce;
    plan.Count = count;
    plan.Keys.push_back(*key);
    for (std::size_t i = 2; i <= keyWords; ++i) {
      TFoundKey found = FindKey(buttons, *maker, args[i]);
      if (!found.Button) return error(found.Error);
      plan.Keys.push_back(std::move(*found.Button));
    }
    return plan;
  }
  if (is("SEND_START")) {
    if (const auto why = remoteAndKey(2, 2)) return error(*why);
    TPlan plan;
    plan.Kind = TPlan::TKind::SendStart;
    plan.Keys.push_back(*key);
    return plan;
  }
  if (is("SEND_STOP")) {
    if (const auto why = remoteAndKey(0, 2)) return error(*why);
    TPlan plan;
    plan.Kind = TPlan::TKind::SendStop;
    plan.Maker = maker;
    if (key) plan.Keys.push_back(*key);
    return plan;
  }
  if (is("VERSION")) return Answer(VersionReply(line, version));
  // What a transmitter of one output, and no receiver, answers, as lircd
  // answers for a driver that cannot do them.
  if (is("SET_TRANSMITTERS")) {
    if (args.empty()) return error("no arguments given");
    return error("hardware does not support multiple transmitters");
  }
  if (is("SIMULATE")) return error("SIMULATE command is disabled");
  if (is("DRV_OPTION")) {
    if (args.size() < 2) return error("Illegal argument (protocol error): " + std::string(rest));
    return error("Cannot set driver option, code: 0");
  }
  if (is("SET_INPUTLOG")) {
    // Nothing is received, so nothing is logged: "null" (logging off) is
    // what already is.
    if (args.empty() || EqualsIgnoringAsciiCase(args[0], "null")) return Answer(SuccessReply(line));
    return error("Cannot open input logfile: " + std::string(args[0]) + " (nothing is received to log)");
  }
  return error(UnknownDirective(directive));
}

}  // namespace zecon::cli::serve::lirc
