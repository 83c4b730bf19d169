// SPDX-License-Identifier: GPL-3.0-or-later
// The English catalogue: every Japanese text of the core and of the command
// line has its English in po/en.po, and zecon-cli finds and speaks it in
// every locale that is not Japanese, whatever gettext would do unaided.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CliRun.h"
#include "Messages.h"
#include "support/Files.h"
#include "support/FormFixture.h"

namespace zecon {
namespace {

std::size_t Placeholders(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) ++n;
  return n;
}

// The Japanese literals of src/ and cli/, as the build listed them with
// xgettext (po/ExtractTexts.cmake): NUL-ended, the list's header first.
std::vector<std::string> JapaneseTextsOfTheSources() {
  std::ifstream in(ZECON_TEXT_LIST, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> texts;
  std::istringstream entries(bytes);
  for (std::string entry; std::getline(entries, entry, '\0');) texts.push_back(entry);
  if (!texts.empty()) texts.erase(texts.begin());
  return texts;
}

TEST(Catalogue, EveryJapaneseTextOfTheCoreAndTheCliHasItsEnglish) {
  const std::vector<std::string> texts = JapaneseTextsOfTheSources();
  // The walk reaches the core's captions and box texts and the CLI's own.
  for (const char* known : {"0～9で入力して下さい", "ZEKU-17学習リモコンコントローラー", "データが変更されています。保存しますか？",
                            "{} というサブコマンドはありません (--help)", "ファイル(&F)"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), known), texts.end()) << known;
  }
  std::string missing, mangled;
  for (const std::string& japanese : texts) {
    const std::string english = cli::Say(cli::Language::English, japanese);
    if (english == japanese) {
      missing += "\n  " + japanese;
      continue;
    }
    const bool ascii = std::all_of(english.begin(), english.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii || Placeholders(english) != Placeholders(japanese)) mangled += "\n  " + japanese + " -> " + english;
  }
  EXPECT_EQ(missing, "") << "texts without English in po/en.po (see po/README)";
  EXPECT_EQ(mangled, "") << "English with Japanese left in it, or with other \"{}\" than the Japanese";
}

TEST(Catalogue, IsFoundInTheBuildTreeBesideTheProgram) {
  const std::string folder = cli::CatalogueFolder();
  EXPECT_EQ(folder, std::filesystem::path(ZECON_BUILD_LOCALE_DIR).lexically_normal().string());
}

// gettext alone gives the Japanese msgid back under LANG=C, and under a LANG
// whose locale is not installed (en_US.UTF-8 is not, on a bare system).
TEST(Catalogue, TheProgramSpeaksTheLanguageOfEachLocale) {
  test::TempDir dir;
  test::WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=1\r\n");
  const std::string english = "zecon-cli: enter 0 to 9\n";
  const std::string japanese = "zecon-cli: 0～9で入力して下さい\n";
  const struct {
    std::vector<std::string> env;
    const std::string& expected;
  } cases[] = {
      {{}, english},
      {{"LANG=C"}, english},
      {{"LANG=POSIX"}, english},
      {{"LANG=C.UTF-8"}, english},
      {{"LANG=en_US.UTF-8"}, english},
      {{"LANG=de_DE.UTF-8", "LANGUAGE=de"}, english},
      {{"LANG=ja_JP.UTF-8"}, japanese},
      {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=C"}, japanese},
      {{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, english},
      {{"LANG=ja_JP.UTF-8", "LANGUAGE=en"}, english},
      {{"LANG=ja_JP.UTF-8", "LANGUAGE=fr:en_GB:ja"}, english},
      {{"LANG=en_US.UTF-8", "LANGUAGE=ja"}, japanese},
      {{"LANG=C", "LANGUAGE=ja"}, english},
      {{"LANG=ja_JP.UTF-8", "LANGUAGE=fr"}, japanese},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& e : c.env) name += e + " ";
    const test::Started r = test::RunProgram({"--config", dir.File("ZeCon.ini"), "set", "ratio", ""}, c.env, dir);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, c.expected) << name;
  }
}

}  // namespace
}  // namespace zecon
