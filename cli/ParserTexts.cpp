// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParserTexts.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

#include "TerminalText.h"
#include "core/files/Errors.h"

namespace zecon::cli {
namespace {

std::string Joined(const std::vector<std::string>& words, std::string_view between) {
  std::string out;
  for (const std::string& word : words) {
    // The separator goes in only once the result holds text, so an empty list gives "" and a
    // leading empty word leaves no separator before the next one.
    if (!out.empty()) out += between;
    out += word;
  }
  return out;
}

// A number as a person writes it: 600, 0.5.
std::string NumberText(double value) {
  // A stream's default format keeps six significant digits and drops trailing zeros, where
  // std::to_string would write 600 as "600.000000".
  std::ostringstream out;
  out << value;
  return out.str();
}

// The columns a terminal gives the UTF-8 text: two for a character of the
// wide East Asian ranges (kana, kanji, full-width forms), one for any other.
std::size_t Columns(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the length, and the mask on the next line keeps its payload bits: 0x1F,
    // 0x0F or 0x07 for two, three or four bytes. For 文 (E6 96 87) the length is 3, the lead gives
    // 6, and the two following bytes make it 0x196 and then 0x6587, which lies in 0x2E80 to 0xA4CF
    // and counts two.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // The second bound keeps a character cut off at the end of the text from being read past it; i
    // then steps beyond the size and the outer loop ends.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6);
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

// The help in the language: CLI11's Formatter with each of its own words, and
// each description of the setup, said by the catalogue.
class TLanguageFormatter : public CLI::Formatter {
 public:
  // CLI11 looks these labels up when it writes the remarks after an option. They are said once,
  // here, so a formatter keeps the language it was made with.
  explicit TLanguageFormatter(Language lang) : lang_(lang) {
    label("REQUIRED", S("必須"));
    label("Env", S("環境変数"));
    label("Needs", S("共に要るもの"));
    label("Excludes", S("同時に使えないもの"));
  }

  std::string make_group(std::string group, bool isPositional, std::vector<const CLI::Option*> opts) const override {
    std::string out = "\n" + GroupWord(group) + ":\n";
    for (const CLI::Option* opt : opts) out += make_option(opt, isPositional);
    return out;
  }

  std::string make_description(const CLI::App* app) const override {
    const std::string description = app->get_description();
    return description.empty() ? std::string() : S(description) + "\n";
  }

  // Builds one line in the order name, options, positionals, subcommand; each part after the name
  // appears only when the app has such a thing.
  std::string make_usage(const CLI::App* app, std::string name) const override {
    std::string out = S("使い方") + ":" + (name.empty() ? "" : " ") + name;
    if (!app->get_options([](const CLI::Option* opt) { return opt->nonpositional(); }).empty())
      out += " " + S("[オプション]");
    for (const CLI::Option* opt : app->get_options([](const CLI::Option* opt) { return opt->get_positional(); }))
      out += " " + make_option_usage(opt);
    // A nameless subcommand is a CLI11 option group, not a word the user can type, so it does not
    // count.
    const bool hasSubcommands = !app->get_subcommands([](const CLI::App* sub) {
                                       return !sub->get_disabled() && !sub->get_name().empty();
                                     }).empty();
    if (hasSubcommands) {
      // Brackets mark the subcommand as optional, which it is when the app requires a minimum of
      // zero.
      const bool optional = app->get_require_subcommand_min() == 0;
      out += std::string(" ") + (optional ? "[" : "") + S("サブコマンド") + (optional ? "]" : "");
    }
    return out + "\n";
  }

  // CLI11's, with the section's name in the language.
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
    std::string out;
    std::vector<std::string> groups;
    // The empty filter yields the subcommands defined in the setup; the overload without an
    // argument, used in ChosenApps, yields those parsed from the command line.
    for (const CLI::App* sub : app->get_subcommands({})) {
      if (sub->get_name().empty()) {
        // An option group is drawn at once, ahead of the named sections; an empty group name hides
        // it.
        if (!sub->get_group().empty()) out += make_expanded(sub);
        continue;
      }
      const std::string& group = sub->get_group();
      // Sections keep the order in which they first appear, and a subcommand with an empty group
      // stays out of the help.
      if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    for (const std::string& group : groups) {
      out += "\n" + GroupWord(group) + ":\n";
      for (const CLI::App* sub : app->get_subcommands([&group](const CLI::App* s) { return s->get_group() == group; })) {
        // The first loop has dealt with the nameless ones; one that shares this group's name would
        // otherwise be printed twice.
        if (sub->get_name().empty()) continue;
        out += mode == CLI::AppFormatMode::All ? sub->help(sub->get_name(), CLI::AppFormatMode::Sub) + "\n"
                                               : make_subcommand(sub);
      }
    }
    return out;
  }

  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true), S(sub->get_description()), column_width_);
    return out.str();
  }

  // CLI11's, its type word ("TEXT", "INT:1..100") in the language.
  std::string make_option_opts(const CLI::Option* opt) const override {
    std::string out = CLI::Formatter::make_option_opts(opt);
    // Either the setup gave the option's text itself or the option is a flag that takes no value;
    // neither has a type word to replace.
    if (!opt->get_option_text().empty() || opt->get_type_size() == 0) return out;
    static const std::pair<std::string_view, std::string_view> kTypeWords[] = {
        {"TEXT", "文字列"}, {"INT", "整数"}, {"FLOAT", "数値"}};
    for (const auto& [word, japanese] : kTypeWords) {
      // CLI11 puts one space before the type word, so the word starts at index 1 and end is the
      // index just past it. In " INT:1..100" end is 4, out[4] is ':' and the result is "
      // 整数:1..100". Testing that character keeps a longer word that merely begins with INT from
      // being half replaced.
      const std::size_t end = 1 + word.size();
      const bool opens = out.size() >= end && out.compare(1, word.size(), word) == 0;
      if (opens && (out.size() == end || std::string_view(":= ").find(out[end]) != std::string_view::npos)) {
        out.replace(1, word.size(), S(japanese));
        break;
      }
    }
    return out;
  }

  std::string make_option_desc(const CLI::Option* opt) const override { return S(opt->get_description()); }

  // CLI11's layout (detail::format_help), the description's column counted
  // in the terminal's columns (a Japanese type word is two to a character),
  // and two spaces at least before the description, else it starts a line
  // of its own.
  std::string make_option(const CLI::Option* opt, bool isPositional) const override {
    const std::string left = "  " + make_option_name(opt, isPositional) + make_option_opts(opt);
    const std::string description = make_option_desc(opt);
    // Bytes would misplace the description: "  --name 文字列" is 15 columns but 18 bytes. With a
    // column width of 30 it gets 15 spaces, where a byte count would give 12 and start the
    // description three columns too early.
    const std::size_t width = Columns(left);
    std::string out = left;
    if (!description.empty()) {
      // With a column width of 30, a left part of 28 still fits with two spaces and one of 29 does
      // not. The test also keeps the unsigned subtraction below from wrapping around.
      if (width + 2 > column_width_) {
        out += "\n" + std::string(column_width_, ' ');
      } else {
        out += std::string(column_width_ - width, ' ');
      }
      for (const char c : description) {
        out += c;
        // Further lines of a description are indented to the same column as its first.
        if (c == '\n') out += std::string(column_width_, ' ');
      }
    }
    return out + "\n";
  }

 private:
  std::string S(std::string_view japanese) const { return Say(lang_, japanese); }

  // The sections CLI11 names itself, and those the setup names (Japanese).
  std::string GroupWord(const std::string& group) const {
    if (group == "Options") return S("オプション");
    if (group == "Positionals") return S("引数");
    if (group == "Subcommands") return S("サブコマンド一覧");
    return S(group);
  }

  Language lang_;
};

// The apps the command line chose, the program's first: the last is the one
// the words were for.
std::vector<const CLI::App*> ChosenApps(const CLI::App& app) {
  // The chain starts with the program's app and so is never empty, which lets MessageOf take
  // back() unchecked. For "timer put" it holds the program, timer and put. The pointers stay owned
  // by the app, which has to outlive the chain.
  std::vector<const CLI::App*> chain = {&app};
  for (;;) {
    const std::vector<CLI::App*> subs = chain.back()->get_subcommands();
    if (subs.empty()) return chain;
    chain.push_back(subs.front());
  }
}

// The option of that name in one of the chosen apps, the innermost first.
const CLI::Option* FindOption(const std::vector<const CLI::App*>& chain, const std::string& name) {
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    for (const CLI::Option* opt : (*at)->get_options()) {
      // An option may have several spellings: get_name gives the one CLI11 prints, check_name
      // matches the others too. Since the search runs from the inside out, a subcommand's option
      // wins over one of the same name in the program.
      if (opt->get_name() == name || opt->check_name(name)) return opt;
    }
  }
  return nullptr;
}

// The names of the subcommands shown in the help.
std::vector<std::string> SubcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // An empty group is what keeps a subcommand out of the help; make_subcommands applies the same
  // test.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); }))
    names.push_back(sub->get_name());
  return names;
}

// CLI11's message opens with the argument it is about: "--count: ...",
// "button: At least 3 required ...". (CLI11's texts, as its Error.hpp makes them.)
std::string NameBefore(const std::string& text, std::string_view after) {
  const std::size_t end = text.find(after);
  return end == std::string::npos ? std::string() : text.substr(0, end);
}

// The message for one kind of error; "" when the kind is none of those the
// command line can meet.
std::string MessageOf(const CLI::App& app, const CLI::ParseError& e, Language lang,
                      const std::vector<const CLI::App*>& chain) {
  // For several kinds the argument's name is found only in CLI11's text and is cut out of it
  // below. A text without the expected shape gives "", on which ParseFailure falls back to its
  // general message.
  const std::string what = e.what();
  auto say = [lang](std::string_view japanese, std::initializer_list<std::string_view> args = {}) {
    return Say(lang, japanese, args);
  };

  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    std::vector<std::string> extras = app.remaining(true);
    // The words pass through ForTerminal before the branches, so each message below can use them
    // as they are.
    for (std::string& word : extras) word = ForTerminal(word);
    if (extras.empty()) return {};
    // An unknown option goes before stray words: for "foo --bar" the message names --bar alone. A
    // lone "-" counts as a word, not as an option.
    const auto option = std::find_if(extras.begin(), extras.end(),
                                     [](const std::string& w) { return w.size() > 1 && w[0] == '-'; });
    if (option != extras.end()) return say("{} というオプションはありません", {*option});
    if (extras.size() == 1) return say("余分な引数があります: {}", {extras.front()});
    return say("余分な引数が {} 個あります: {}", {std::to_string(extras.size()), Joined(extras, " ")});
  }

  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    // The innermost app that needs a subcommand and has none: a word that
    // is none of its subcommands, or no word at all.
    const CLI::App* last = chain.back();
    if (last->get_require_subcommand_min() > 0 && last->get_subcommands().empty()) {
      const std::vector<std::string> left = app.remaining(true);
      // A word that opens with '-' is no try at a subcommand's name, so it is passed over; an
      // empty word is taken as one.
      const auto word = std::find_if(left.begin(), left.end(), [](const std::string& w) { return w.empty() || w[0] != '-'; });
      if (word != left.end()) return NoSuchSubcommand(lang, ForTerminal(*word));
      return say("サブコマンドを指定して下さい: {}", {Joined(SubcommandNames(*last), ", ")});
    }
    // The apps themselves are asked first, from the innermost outwards, and the first required
    // option that was not given is named. CLI11's text serves only when this finds none.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
      for (const CLI::Option* opt : (*at)->get_options()) {
        if (opt->get_required() && opt->count() == 0) return say("{} を指定して下さい", {opt->get_name()});
      }
    }
    const std::string name = NameBefore(what, " is required");
    return name.empty() ? std::string() : say("{} を指定して下さい", {name});
  }

  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    const std::string name = NameBefore(what, ": ");
    const CLI::Option* opt = name.empty() ? nullptr : FindOption(chain, name);
    // The limits used below are read from the option, not from the text, so without an option
    // there is nothing to say.
    if (opt == nullptr) return {};
    // CLI11 writes "At Most" when there are too many values; any other mismatch is treated as too
    // few. A maximum of 1 means the option was repeated, hence "only once"; a minimum of 3 gives
    // "button には値が 3 個要ります".
    if (what.find("At Most") != std::string::npos) {
      if (opt->get_expected_max() <= 1) return say("{} は一度だけ指定できます", {name});
      return say("{} に指定できる値は {} 個までです", {name, std::to_string(opt->get_expected_max())});
    }
    if (opt->get_expected_min() <= 1) return say("{} に値を指定して下さい", {name});
    return say("{} には値が {} 個要ります", {name, std::to_string(opt->get_expected_min())});
  }

  // Our validators' refusals, in the language already: "--count: ...".
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) return ForTerminal(what);

  if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
    // "Could not convert: --quiet = x"
    constexpr std::string_view opening = "Could not convert: ";
    const std::size_t equals = what.find(" = ");
    // With position 0, rfind tests only the start of the text. In "Could not convert: --quiet = x"
    // the opening is 19 long and equals is 26, so the name is the 7 characters from 19 and the
    // value starts at 29. The first " = " ends the name, so a value that contains another stays
    // whole.
    if (what.rfind(opening, 0) != 0 || equals == std::string::npos) return {};
    const std::string name = what.substr(opening.size(), equals - opening.size());
    return say("{} の値 {} を読み取れません", {name, ForTerminal(what.substr(equals + 3))});
  }

  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
    // "--quiet excludes --verbose"
    const std::size_t at = what.find(" excludes ");
    if (at == std::string::npos) return {};
    // 10 is the length of " excludes ", and of " requires " in the next branch: here at is 7 and
    // the second name starts at 17.
    return say("{} と {} は同時に指定できません", {what.substr(0, at), what.substr(at + 10)});
  }

  if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
    // "--http-key requires --http-cert"
    const std::size_t at = what.find(" requires ");
    if (at == std::string::npos) return {};
    return say("{} には {} も指定して下さい", {what.substr(0, at), what.substr(at + 10)});
  }
  return {};
}

}  // namespace

void SpeakInTheLanguage(CLI::App& app, Language lang) {
  app.formatter(std::make_shared<TLanguageFormatter>(lang));
  // The description is given as the Japanese catalogue text, like those of the setup; the
  // formatter says it in the language when the help is drawn.
  app.set_help_flag("-h,--help", "このヘルプを表示して終了します");
}

CLI::Validator OneOf(Language lang, std::vector<std::string> words) {
  const std::string shown = "{" + Joined(words, ",") + "}";
  // The lambda holds its own copy of the words, as the validator is used after this call has
  // returned. CLI11 takes an empty string as acceptance and any other text as the refusal, before
  // which it puts the argument's name.
  return CLI::Validator(
      [lang, words](std::string& value) {
        if (std::find(words.begin(), words.end(), value) != words.end()) return std::string();
        return Say(lang, "{} は {} のどれでもありません", {ForTerminal(value), Joined(words, ", ")});
      },
      shown);
}

CLI::Validator InRange(Language lang, int min, int max) {
  return CLI::Validator(
      [lang, min, max](std::string& value) {
        int number = 0;
        // What is no integer is told apart from an integer outside the range: for 1 to 100, "1.5"
        // is refused here and "101" by the next test.
        if (!CLI::detail::lexical_cast(value, number)) return Say(lang, kNotAnIntegerText, {ForTerminal(value)});
        if (number < min || number > max)
          return Say(lang, "{} は {}～{} の範囲にありません", {value, std::to_string(min), std::to_string(max)});
        return std::string();
      },
      Say(lang, "{}～{}", {std::to_string(min), std::to_string(max)}));
}

CLI::Validator InRange(Language lang, double min, double max) {
  return CLI::Validator(
      [lang, min, max](std::string& value) {
        double number = 0;
        if (!CLI::detail::lexical_cast(value, number)) return Say(lang, "{} は数ではありません", {ForTerminal(value)});
        // Written as a negation so that NaN is refused: its comparisons are all false, and number
        // < min || number > max would let it through.
        if (!(number >= min && number <= max))
          return Say(lang, "{} は {}～{} の範囲にありません", {ForTerminal(value), NumberText(min), NumberText(max)});
        return std::string();
      },
      Say(lang, "{}～{}", {NumberText(min), NumberText(max)}));
}

TParseFailure ParseFailure(const CLI::App& app, const CLI::ParseError& error, Language lang) {
  const std::vector<const CLI::App*> chain = ChosenApps(app);
  std::string path;
  // The names are joined from the program inwards, so the hint points to the help of the innermost
  // app chosen, as in "timer put" after the program's name.
  for (const CLI::App* chosen : chain) path += (path.empty() ? "" : " ") + chosen->get_name();
  TParseFailure failure;
  failure.Message = MessageOf(app, error, lang, chain);
  // A kind the command line does not meet: CLI11's own words, in English.
  if (failure.Message.empty())
    failure.Message = lang == Language::English ? Say(lang, "コマンド行に誤りがあります") + ": " + ForTerminal(error.what())
                                                : Say(lang, "コマンド行に誤りがあります");
  failure.Hint = Say(lang, "使い方は {} --help で表示されます", {path});
  return failure;
}

std::string NoSuchSubcommand(Language lang, const std::string& word) {
  // The word goes into the text as given; MessageOf has already passed it through ForTerminal.
  return Say(lang, "{} というサブコマンドはありません (--help)", {word});
}

}  // namespace zecon::cli
