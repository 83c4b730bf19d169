// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli says everything in one language: the texts the core composes
// from parts (why a port did not open, why a file could not be read or
// written) and the command line parser's own (its refusals, the help) come
// out whole in English or whole in Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CliRun.h"
#include "Messages.h"
#include "ParserTexts.h"
#include "core/files/Errors.h"
#include "core/link/PosixSerialPort.h"
#include "core/text/Cp932.h"
#include "support/Environment.h"
#include "support/Files.h"

namespace zecon {
namespace {

TEST(Languages, WhyAPortDidNotOpenIsSaidInEitherLanguage) {
  struct Case {
    TOpenFailure failure;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{"COM1", "/dev/ttyUSB0", EACCES, "dialout", {}, 0},
       "/dev/ttyUSB0: Permission denied (join the group dialout to use it)",
       "/dev/ttyUSB0: Permission denied (グループ dialout に参加してください)"},
      {{"COM1", "/dev/ttyUSB0", EACCES, "", {}, 0}, "/dev/ttyUSB0: Permission denied", "/dev/ttyUSB0: Permission denied"},
      {{"COM2", "/dev/ttyS1", EBUSY, "", {}, 0}, "/dev/ttyS1: in use by another program", "/dev/ttyS1: 他のプログラムが使用中です"},
      {{"COM2", "/dev/ttyS1", EBUSY, "", "/run/lock/LCK..ttyS1", 4321},
       "/dev/ttyS1: in use by another program (lock file /run/lock/LCK..ttyS1, process 4321)",
       "/dev/ttyS1: 他のプログラムが使用中です (ロックファイル /run/lock/LCK..ttyS1、プロセス 4321)"},
      {{"COM2", "/dev/ttyS1", EBUSY, "", "/run/lock/LCK..ttyS1", 0},
       "/dev/ttyS1: in use by another program (lock file /run/lock/LCK..ttyS1)",
       "/dev/ttyS1: 他のプログラムが使用中です (ロックファイル /run/lock/LCK..ttyS1)"},
      {{"COM2", "/etc/hostname", ENOTTY, "", {}, 0}, "/etc/hostname: not a serial port", "/etc/hostname: シリアルポートではありません"},
      {{"COM7", "", ENODEV, "", {}, 0}, "COM7: no device is assigned to this port",
       "COM7: このポートに割り当てられたデバイスがありません"},
      {{"COM1", "/dev/ttyS9", ENOENT, "", {}, 0}, "/dev/ttyS9: No such file or directory",
       "/dev/ttyS9: No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFailureText(c.failure, cli::SayerIn(cli::Language::English)), c.english);
    EXPECT_EQ(OpenFailureText(c.failure, cli::SayerIn(cli::Language::Japanese)), c.japanese);
    // The window's, in Japanese.
    EXPECT_EQ(OpenFailureText(c.failure), c.japanese);
  }
}

// A file error is made of its parts in the language, the failure that caused
// it within; the window's text (CP932) is the Japanese of the same parts.
TEST(Languages, AFileErrorIsMadeOfItsPartsInEitherLanguage) {
  TInOutParts tooLarge = InOutParts("ファイルが上限の {} バイトを超えています", "/tmp/reg.txt");
  tooLarge.WhatArg = "1024";
  TInOutParts notRegular = InOutParts("ファイルに書き込めません", "/dev/null");
  notRegular.Reason = "通常のファイルではありません";
  TInOutParts setting = InOutParts("設定を書き込めません", "/home/u/ZeCon.ini");
  setting.Detail = " [Com] Port";
  TInOutParts byErrno = InOutParts("元の内容の控えを残せないため書き換えません", "/srv/reg.txt");
  byErrno.Cause = std::make_shared<const TInOutParts>(InOutParts("", "/home/u/.local/state", EACCES));
  TInOutParts byInner = InOutParts("元の内容の控えを残せないため書き換えません", "/srv/reg.txt");
  byInner.Cause = std::make_shared<const TInOutParts>(tooLarge);
  const struct {
    TInOutParts parts;
    const char* english;
    const char* japanese;
  } cases[] = {
      {InOutParts("ファイルに書き込めません", "/srv/ディスク/reg.txt", ENOSPC),
       "cannot write the file (/srv/ディスク/reg.txt: No space left on device)",
       "ファイルに書き込めません (/srv/ディスク/reg.txt: No space left on device)"},
      {tooLarge, "the file is larger than the limit of 1024 bytes (/tmp/reg.txt)",
       "ファイルが上限の 1024 バイトを超えています (/tmp/reg.txt)"},
      {notRegular, "cannot write the file (/dev/null: not a regular file)",
       "ファイルに書き込めません (/dev/null: 通常のファイルではありません)"},
      {setting, "cannot write the settings [Com] Port (/home/u/ZeCon.ini)", "設定を書き込めません [Com] Port (/home/u/ZeCon.ini)"},
      {byErrno, "not rewritten: its old content could not be kept aside first (/srv/reg.txt: /home/u/.local/state: Permission denied)",
       "元の内容の控えを残せないため書き換えません (/srv/reg.txt: /home/u/.local/state: Permission denied)"},
      {byInner,
       "not rewritten: its old content could not be kept aside first (/srv/reg.txt: the file is larger than the limit of 1024 "
       "bytes (/tmp/reg.txt))",
       "元の内容の控えを残せないため書き換えません (/srv/reg.txt: ファイルが上限の 1024 バイトを超えています (/tmp/reg.txt))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InOutWords(c.parts, cli::SayerIn(cli::Language::English)), c.english);
    EXPECT_EQ(InOutWords(c.parts, cli::SayerIn(cli::Language::Japanese)), c.japanese);
    EXPECT_EQ(EInOutError(c.parts).what(), Sjis(std::string("ファイル入出力エラー: ") + c.japanese));
  }
}

// Through the command line: a file the service keeps (the page's access
// token) that is a folder, in each language.
TEST(Languages, AFileErrorOfACommandIsSaidInTheLanguage) {
  test::TempDir dir;
  test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=1\r\n");
  std::filesystem::create_directories(dir.File("state/zecon/http-token"));
  test::ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
  test::CliRun run;
  const std::vector<std::string> args = {"--config", dir.File("ZeCon.ini"), "serve", "--http", "127.0.0.1:1"};
  const std::string token = dir.File("state/zecon/http-token");
  test::CliResult r = run(args);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "zecon-cli: file input/output error: cannot read the file (" + token + ": Is a directory)\n");
  run.env.Lang = cli::Language::Japanese;
  r = run(args);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "zecon-cli: ファイル入出力エラー: ファイルを読み込めません (" + token + ": Is a directory)\n");
}


bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// CLI11's own English, as its Error.hpp, Validators.hpp and Formatter.hpp
// word it: none of it may stand in a Japanese message or help.
constexpr const char* kParsersEnglish[] = {
    "not expected", "is required", "required but received", "Could not convert", "not in range", " not in {",
    "Run with", " excludes ", " requires ", "missing", "A subcommand", "Value ", "At least", "At Most",
    "Expected ", "Usage", "Options", "Subcommands", "Positionals", "OPTIONS", "SUBCOMMAND", "REQUIRED",
    "TEXT", "INT", "FLOAT", "Print this help", "Display program version", "Common options"};

std::string ParsersEnglishIn(std::string_view text) {
  std::string found;
  for (const char* words : kParsersEnglish)
    if (text.find(words) != std::string_view::npos) found += std::string(found.empty() ? "" : ", ") + "\"" + words + "\"";
  return found;
}

// Command lines the parser refuses: our own text for each kind of mistake,
// naming the argument, in each language; and where the usage is shown (the
// chosen subcommand's --help; none for the help's own refusal).
struct Mistake {
  std::vector<std::string> args;
  const char* english;
  const char* japanese;
  const char* usage;  // the command whose --help is named, or nullptr
};

const Mistake kMistakes[] = {
    {{}, "give a subcommand: ports, info, list, send, learn, transfer, set, clock, timer, serve, help",
     "サブコマンドを指定して下さい: ports, info, list, send, learn, transfer, set, clock, timer, serve, help", "zecon-cli"},
    {{"frobnicate"}, "there is no subcommand frobnicate (--help)", "frobnicate というサブコマンドはありません (--help)", "zecon-cli"},
    {{"timer"}, "give a subcommand: get, put, clear", "サブコマンドを指定して下さい: get, put, clear", "zecon-cli timer"},
    {{"timer", "frob"}, "there is no subcommand frob (--help)", "frob というサブコマンドはありません (--help)", "zecon-cli timer"},
    {{"help", "timer", "frob"}, "there is no subcommand frob (--help)", "frob というサブコマンドはありません (--help)", nullptr},
    {{"info", "extra"}, "unexpected argument: extra", "余分な引数があります: extra", "zecon-cli info"},
    {{"info", "a", "b"}, "2 unexpected arguments: a b", "余分な引数が 2 個あります: a b", "zecon-cli info"},
    {{"--nope", "info"}, "there is no option --nope", "--nope というオプションはありません", "zecon-cli info"},
    {{"info", "--count", "3"}, "there is no option --count", "--count というオプションはありません", "zecon-cli info"},
    {{"transfer"}, "--memory is required", "--memory を指定して下さい", "zecon-cli transfer"},
    {{"set", "date"}, "value is required", "value を指定して下さい", "zecon-cli set"},
    {{"clock"}, "--from-pc is required", "--from-pc を指定して下さい", "zecon-cli clock"},
    {{"send", "A", "TV1"}, "button takes 3 values", "button には値が 3 個要ります", "zecon-cli send"},
    {{"info", "--port"}, "--port needs a value", "--port に値を指定して下さい", "zecon-cli info"},
    {{"--port", "COM1", "--port", "COM2", "info"}, "--port may be given only once", "--port は一度だけ指定できます", "zecon-cli info"},
    {{"send", "--count", "0"}, "--count: 0 is not in the range 1 to 100", "--count: 0 は 1～100 の範囲にありません", "zecon-cli send"},
    {{"send", "--count", "x"}, "--count: 'x' is not an integer", "--count: 'x' は整数ではありません", "zecon-cli send"},
    {{"learn", "--wait", "x"}, "--wait: x is not a number", "--wait: x は数ではありません", "zecon-cli learn"},
    {{"learn", "--wait", "700"}, "--wait: 700 is not in the range 0 to 600", "--wait: 700 は 0～600 の範囲にありません", "zecon-cli learn"},
    {{"set", "bogus", "1"}, "setting: bogus is none of date, time, adjust, password, answer, wait, ratio",
     "setting: bogus は date, time, adjust, password, answer, wait, ratio のどれでもありません", "zecon-cli set"},
    {{"--handshake", "x", "info"}, "--handshake: x is none of none, cts-dsr", "--handshake: x は none, cts-dsr のどれでもありません",
     "zecon-cli info"},
    {{"send", "--first", "y"}, "--first: y is none of code, data", "--first: y は code, data のどれでもありません", "zecon-cli send"},
    {{"clock", "--from-pc=maybe"}, "--from-pc: the value maybe cannot be read", "--from-pc の値 maybe を読み取れません", "zecon-cli clock"},
    // The user's words are shown, never obeyed.
    {{"info", "\x1b[2J"}, "unexpected argument: \\x1b[2J", "余分な引数があります: \\x1b[2J", "zecon-cli info"},
};

std::string Expected(const Mistake& m, cli::Language lang) {
  const bool english = lang == cli::Language::English;
  std::string err = std::string("zecon-cli: ") + (english ? m.english : m.japanese) + "\n";
  if (m.usage) err += english ? std::string(m.usage) + " --help shows the usage\n"
                              : std::string("使い方は ") + m.usage + " --help で表示されます\n";
  return err;
}

// Kinds of refusal that no option of the program meets today, through an app
// of their own: options that exclude or need each other. Our words in each language, the options named.
TEST(Languages, RefusalsOfOptionsThatExcludeOrNeedOthersAreOurs) {
  const struct {
    const char* line;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"-q -v", "--quiet and --verbose cannot be given together", "--quiet と --verbose は同時に指定できません"},
      {"--http-key k", "--http-key needs --http-cert as well", "--http-key には --http-cert も指定して下さい"},
  };
  for (const auto& c : cases) {
    for (const cli::Language lang : {cli::Language::English, cli::Language::Japanese}) {
      CLI::App app{"", "zecon-cli"};
      cli::SpeakInTheLanguage(app, lang);
      bool quiet = false, verbose = false;
      std::string cert, key;
      CLI::Option* q = app.add_flag("-q,--quiet", quiet);
      q->excludes(app.add_flag("-v,--verbose", verbose));
      app.add_option("--http-key", key)->needs(app.add_option("--http-cert", cert));
      try {
        app.parse(c.line);
        ADD_FAILURE() << c.line << " was taken";
      } catch (const CLI::ParseError& e) {
        const cli::TParseFailure failure = cli::ParseFailure(app, e, lang);
        EXPECT_EQ(failure.Message, lang == cli::Language::English ? c.english : c.japanese) << c.line;
      }
    }
  }
}

// Each mistake in each language, in full, with the program's name before it
// as every message has; the English without a Japanese character, the
// Japanese without the parser's English.
TEST(Languages, EveryMistakeOfTheCommandLineIsToldInTheLanguage) {
  for (const Mistake& m : kMistakes) {
    const std::string name = m.args.empty() ? "(none)" : m.args.front() + (m.args.size() > 1 ? " " + m.args[1] : "");
    for (const cli::Language lang : {cli::Language::English, cli::Language::Japanese}) {
      test::CliRun run;
      run.env.Lang = lang;
      const test::CliResult r = run(m.args);
      EXPECT_EQ(r.status, 1) << name;
      EXPECT_EQ(r.err, Expected(m, lang)) << name;
      EXPECT_EQ(r.out, "") << name;
      if (lang == cli::Language::English) {
        EXPECT_FALSE(HasNonAscii(r.err)) << name << ": " << r.err;
      } else {
        EXPECT_EQ(ParsersEnglishIn(r.err), "") << name << ": " << r.err;
      }
    }
  }
}

// The program itself under each locale: the same words as in-process.
TEST(Languages, TheProgramTellsTheMistakesInTheLocalesLanguage) {
  test::TempDir dir;
  const struct {
    const char* locale;
    cli::Language lang;
  } locales[] = {{"LANG=C.UTF-8", cli::Language::English},
                 {"LANG=en_US.UTF-8", cli::Language::English},
                 {"LANG=ja_JP.UTF-8", cli::Language::Japanese}};
  for (const auto& locale : locales) {
    for (const Mistake& m : kMistakes) {
      const test::Started r = test::RunProgram(m.args, {locale.locale}, dir);
      EXPECT_EQ(r.status, 1) << locale.locale;
      EXPECT_EQ(r.err, Expected(m, locale.lang)) << locale.locale;
    }
  }
}

// The subcommands a help lists under its Subcommands section (English).
std::vector<std::string> ListedSubcommands(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream lines(help);
  bool inSection = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Subcommands:") {
      inSection = true;
    } else if (inSection && line.rfind("  ", 0) == 0) {
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else {
      inSection = false;
    }
  }
  return names;
}

// The descriptions of the option and subcommand lines of a help: what
// follows the name after a gap of two spaces, or a line of its own below a
// long name.
std::vector<std::string> Descriptions(const std::string& help) {
  std::vector<std::string> found;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) != 0) continue;
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    if (start >= 20) {
      found.push_back(line.substr(start));
      continue;
    }
    const std::size_t gap = line.find("  ", start);
    if (gap != std::string::npos) found.push_back(line.substr(line.find_first_not_of(' ', gap)));
  }
  return found;
}

// Every help, the program's and each subcommand's (as its help lists them),
// in English without a Japanese character, in Japanese without the parser's
// English, each description of an option or subcommand a text of the
// catalogue (in Japanese, a Japanese text).
TEST(Languages, EveryHelpIsInTheLanguage) {
  std::vector<std::vector<std::string>> pending = {{}};
  std::vector<std::string> walked;
  while (!pending.empty()) {
    const std::vector<std::string> words = pending.back();
    pending.pop_back();
    std::vector<std::string> args = words;
    args.push_back("--help");
    std::string name = "zecon-cli";
    for (const std::string& w : words) name += " " + w;

    test::CliRun english;
    const test::CliResult e = english(args);
    EXPECT_EQ(e.status, 0) << name;
    EXPECT_FALSE(HasNonAscii(e.out)) << name << ":\n" << e.out;
    EXPECT_NE(e.out.find("Usage: " + name + " [OPTIONS]"), std::string::npos) << e.out;

    test::CliRun japanese;
    japanese.env.Lang = cli::Language::Japanese;
    const test::CliResult j = japanese(args);
    EXPECT_EQ(j.status, 0) << name;
    EXPECT_NE(j.out.find("使い方: " + name + " [オプション]"), std::string::npos) << j.out;
    EXPECT_EQ(ParsersEnglishIn(j.out), "") << name << ":\n" << j.out;
    const std::vector<std::string> descriptions = Descriptions(j.out);
    EXPECT_FALSE(descriptions.empty()) << name;
    for (const std::string& d : descriptions) EXPECT_TRUE(HasNonAscii(d)) << name << ": not a Japanese text: " << d;
    // As many lines in both: nothing is left out of either.
    EXPECT_EQ(Descriptions(e.out).size(), descriptions.size()) << name;

    walked.push_back(name);
    for (const std::string& sub : ListedSubcommands(e.out)) {
      std::vector<std::string> next = words;
      next.push_back(sub);
      pending.push_back(next);
    }
  }
  // The walk reached the subcommands of a subcommand.
  for (const char* reached : {"zecon-cli serve", "zecon-cli timer put"})
    EXPECT_NE(std::find(walked.begin(), walked.end(), reached), walked.end()) << reached;
}

}  // namespace
}  // namespace zecon
