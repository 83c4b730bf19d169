// The command line's messages, from one table: the window's Japanese texts
// where the locale is Japanese, English otherwise. A message is named by its
// Japanese text, so that what the core refuses with (CP932) is found as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zecon::cli {

enum class Language { Japanese, English };

// Japanese when LC_ALL, else LC_MESSAGES, else LANG (the first one set and
// not empty) begins with "ja"; English otherwise.
Language LanguageFromEnvironment();

// The message in the language, UTF-8; "{}" in it are replaced by the
// arguments in order. A text that the table does not hold is given as it is.
std::string Say(Language language, std::string_view japanese, std::initializer_list<std::string_view> args = {});

// The same for a message the core gave in CP932.
std::string SayCp932(Language language, std::string_view cp932, std::initializer_list<std::string_view> args = {});

// For tests: every Japanese text of the table has an English one.
std::size_t MessageCount();

}  // namespace zecon::cli
