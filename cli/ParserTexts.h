// SPDX-License-Identifier: GPL-3.0-or-later
// The command line parser's words in the user's language. CLI11 has English
// texts of its own: the help's section and type words, the help and version
// flags, its validators' refusals and its parse errors. Here the help is
// drawn by a formatter that says each of them, and each description the
// option setup gives (a Japanese text of the catalogue, as every text of the
// program), in the language; the validators refuse in it; and each kind of
// parse error (a CLI::ParseError subclass) is told by a text of our own that
// names the argument.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "Messages.h"

namespace zecon::cli {

// Makes the app's help speak the language: its formatter, its help flag and
// the section the subcommands are listed under. For the program's App before
// any subcommand is added, as each subcommand takes these from its parent
// when it is made.
void SpeakInTheLanguage(CLI::App& app, Language lang);

// A value among `words` ("{none,cts-dsr}" in the help), refused in the language.
CLI::Validator OneOf(Language lang, std::vector<std::string> words);
// An integer, or a number, from `min` to `max` ("1..100" in the help).
CLI::Validator InRange(Language lang, int min, int max);
CLI::Validator InRange(Language lang, double min, double max);

// What CLI11 refused the command line with, in the language: the message,
// naming the argument (its first line, and the "error" of --json), and where
// the usage is shown.
struct TParseFailure {
  std::string Message;
  std::string Hint;
};
TParseFailure ParseFailure(const CLI::App& app, const CLI::ParseError& error, Language lang);

// The refusal of a word that names no subcommand (the help's too).
std::string NoSuchSubcommand(Language lang, const std::string& word);

}  // namespace zecon::cli
