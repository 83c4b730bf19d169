// SPDX-License-Identifier: GPL-3.0-or-later
#include "Messages.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::cli {
namespace {

constexpr char kDomain[] = ZECON_TEXT_DOMAIN;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool HasCatalogue(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(folder / "en" / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), error);
}

// glibc's gettext takes the language from LANGUAGE only where the messages
// locale is not "C": under LANG=C, or a LANG whose locale is not installed
// (which leaves "C"), it gives the Japanese msgid back. So the English
// catalogue is chosen outright: C.UTF-8 for the messages where the locale is
// "C", and LANGUAGE=en. This is done once, when the first English message is
// wanted; it leaves the messages of other libraries (strerror) in English too,
// as the rest of the line is.
bool OpenEnglishCatalogue() {
  const char* current = std::setlocale(LC_MESSAGES, nullptr);
  if (current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0) {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (std::setlocale(LC_MESSAGES, name) != nullptr) break;
    }
  }
  ::setenv("LANGUAGE", "en", 1);
  const std::string folder = CatalogueFolder();
  if (folder.empty()) return false;
  ::bindtextdomain(kDomain, folder.c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
  return true;
}

std::string English(std::string_view japanese) {
  static const bool open = OpenEnglishCatalogue();
  const std::string id(japanese);
  if (!open || id.empty()) return id;  // "" would name the catalogue's header
  return ::dgettext(kDomain, id.c_str());
}

}  // namespace

std::string CatalogueFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = (program.parent_path() / ZECON_LOCALE_FROM_BIN).lexically_normal();
    if (HasCatalogue(beside)) return beside.string();
  }
  if (HasCatalogue(ZECON_INSTALL_LOCALE_DIR)) return ZECON_INSTALL_LOCALE_DIR;
  return {};
}

Language LanguageFromEnvironment() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  if (locale.empty() || locale == "C" || locale == "POSIX") return Language::English;
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (StartsWith(entry, "ja")) return Language::Japanese;
      if (StartsWith(entry, "en")) return Language::English;
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  return StartsWith(locale, "ja") ? Language::Japanese : Language::English;
}

std::string Say(Language language, std::string_view japanese, std::initializer_list<std::string_view> args) {
  if (language == Language::Japanese) return Filled(japanese, args);
  return Filled(English(japanese), args);
}

TSayText SayerIn(Language language) {
  return [language](std::string_view japanese, std::initializer_list<std::string_view> args) {
    return Say(language, japanese, args);
  };
}

std::string SayCp932(Language language, std::string_view cp932, std::initializer_list<std::string_view> args) {
  const std::string utf8 = SjisToUtf8(cp932);
  return Say(language, utf8, args);
}

}  // namespace zecon::cli
