// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's messages: the program's Japanese texts where the locale
// is Japanese, their English from the gettext catalogue (po/en.po) otherwise.
// A message is named by its Japanese text, so that what the core refuses
// with (CP932) is found as it is.
//
// Adding a message: write it as Say(lang, "日本語の文 {}", {arg}) (or c.S(...)
// on a subcommand's context) and give it its English in po/en.po (msgid the Japanese,
// msgstr the English, "{}" kept); the test Catalogue.* fails on a Japanese
// literal of src/ or cli/ without one. po/README says more.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/texts/Messages.h"

namespace zecon::cli {

enum class Language { Japanese, English };

// As gettext chooses: the messages locale is LC_ALL, else LC_MESSAGES, else
// LANG (the first one set and not empty). Under "C" or "POSIX" (or none),
// English. Otherwise the first entry of LANGUAGE that is Japanese ("ja...")
// or English ("en..."), the languages there are texts for; failing that,
// Japanese when the locale begins with "ja", English otherwise.
Language LanguageFromEnvironment();

// The message in the language, UTF-8; "{}" in it are replaced by the
// arguments in order. A text that the catalogue does not hold is given as it
// is.
std::string Say(Language language, std::string_view japanese, std::initializer_list<std::string_view> args = {});

// Say in the language, for the core's texts composed from parts (TSayText).
TSayText SayerIn(Language language);

// The same for a message the core gave in CP932.
std::string SayCp932(Language language, std::string_view cp932, std::initializer_list<std::string_view> args = {});

// The folder the English catalogue was found in ("" when none was): beside
// the program as an installed system or the build tree has it
// (<bin>/../share/locale), else the folder of the installation.
std::string CatalogueFolder();

}  // namespace zecon::cli
