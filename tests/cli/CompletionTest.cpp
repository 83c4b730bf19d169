// SPDX-License-Identifier: GPL-3.0-or-later
// The shell completions of packaging/completion in real interactive bash and
// zsh, driven through a pseudo-terminal as a user's TAB drives them: a
// registry's makers and captions are data from whoever wrote the registry,
// so completing one runs nothing, and the word it puts on the line reads back
// as that maker or caption exactly. Beside them, the options of serve and the
// files some of them take.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/Files.h"
#include "support/FormFixture.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;

// Types line.txt and a TAB into the shell, then ^X, which the shell's rc
// binds to writing its edit line to buffer.out and printing the mark the
// driver waits for.
constexpr char kDriver[] = R"zsh(zmodload zsh/zpty || exit 3
if [[ $1 == bash ]]; then
  zpty z env TERM=xterm LANG=C.UTF-8 bash --noprofile --rcfile $PWD/bashrc -i
else
  zpty z env TERM=xterm LANG=C.UTF-8 ZDOTDIR=$PWD zsh -d -i
fi
zpty -w -n z "$(<line.txt)"$'\t\C-x'
zpty -r z out '*ZC-DONE*'
zpty -d z
)zsh";

// The words of a line as the shell reads them, one a line (quotes removed, nothing expanded).
constexpr char kWords[] = R"zsh(print -rl -- ${(Q)${(z)"$(<buffer.out)"}} > words.out)zsh";

bool Have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Case {
  const char* name;
  std::string maker;  // UTF-8; the registry holds it in CP932
  const char* typed;  // the line before TAB
  const char* word = nullptr;  // the word TAB ends the line with, when it is no maker
  // The registry's lines (UTF-8), when not the maker's one line "MAKER TV2 1 CODE Power 10*".
  const char* registry = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"CommandSubstitution", "$(sh<x)", "zecon-cli send "},
    {"CommandSubstitutionStarted", "$(sh<x)", "zecon-cli send \\$\\("},
    {"Backquotes", "`sh<x`", "zecon-cli transfer "},
    {"Glob", "*", "zecon-cli send "},
    {"Semicolon", "a;sh<x", "zecon-cli learn --register a"},
    {"Quotes", "\"q'\\", "zecon-cli send "},
    {"Variable", "$HOME", "zecon-cli send "},
    {"Tilde", "~root", "zecon-cli send "},
    {"Colon", "a:b", "zecon-cli send a:"},
    {"EqualsSign", "a=b", "zecon-cli send a="},
    {"Japanese", "ソニー", "zecon-cli send "},
    // serve and its options: the lircd socket's, the page's and the broker's.
    // A common option after the subcommand: the makers still follow.
    {"MakerAfterACommonOption", "a;sh<x", "zecon-cli send --json "},
    {"ServeSubcommand", "SONY", "zecon-cli ser", "serve"},
    {"ServeLircListen", "SONY", "zecon-cli serve --lirc-l", "--lirc-listen"},
    {"ServeAfterLircWithoutPath", "SONY", "zecon-cli serve --lirc --http-n", "--http-new-token"},
    {"ServeHttpKey", "SONY", "zecon-cli serve --http 8080 --http-k", "--http-key"},
    {"ServeMqttPasswordFile", "SONY", "zecon-cli serve --mqtt-p", "--mqtt-password-file"},
    {"VerboseOption", "SONY", "zecon-cli info --verb", "--verbose"},
    {"ServeTakeOver", "SONY", "zecon-cli serve --node-id a --ta", "--take-over"},
    {"ServeAfterLircListenWithoutAddress", "SONY", "zecon-cli serve --lirc-listen --ta", "--take-over"},
    {"ServeAfterLircListensAddress", "SONY", "zecon-cli serve --lirc-listen 127.0.0.1:8765 --ta", "--take-over"},
    // The options that take a path complete files (the test's folder holds drive.zsh).
    {"ServeLircPath", "SONY", "zecon-cli serve --lirc dri", "drive.zsh"},
    {"ServeMqttCaFile", "SONY", "zecon-cli serve --mqtt-ca dri", "drive.zsh"},
    {"ServeMqttPasswordFileFile", "SONY", "zecon-cli serve --mqtt-password-file dri", "drive.zsh"},
    {"ServeHttpCertFile", "SONY", "zecon-cli serve --http-cert dri", "drive.zsh"},
    {"ServeHttpKeyFile", "SONY", "zecon-cli serve --http 8080 --http-key dri", "drive.zsh"},
    // send MAKER CATEGORY: the captions of that maker's buttons in that
    // category, quoted as the makers are.
    {"CaptionCommandSubstitution", "SONY", "zecon-cli send SONY USER ", "$(sh<x)", "SONY USER 1 CODE $(sh<x) 02*"},
    {"CaptionCommandSubstitutionStarted", "SONY", "zecon-cli send SONY USER \\$\\(", "$(sh<x)",
     "SONY USER 1 CODE $(sh<x) 02*"},
    {"CaptionBackquotes", "SONY", "zecon-cli send SONY USER ", "`sh<x`", "SONY USER 2 CODE `sh<x` 03*"},
    {"CaptionGlob", "SONY", "zecon-cli send SONY USER ", "*", "SONY USER 3 CODE * 04*"},
    {"CaptionSemicolon", "SONY", "zecon-cli send SONY USER a", "a;sh<x", "SONY USER 4 CODE a;sh<x 05*"},
    {"CaptionQuotes", "SONY", "zecon-cli send SONY USER ", "\"q'\\", "SONY USER 5 CODE \"q'\\ 06*"},
    {"CaptionVariable", "SONY", "zecon-cli send SONY USER ", "$HOME", "SONY USER 6 CODE $HOME 07*"},
    {"CaptionTilde", "SONY", "zecon-cli send SONY USER ", "~root", "SONY USER 1 CODE ~root 02*"},
    {"CaptionColon", "SONY", "zecon-cli send SONY USER a:", "a:b", "SONY USER 1 CODE a:b 02*"},
    {"CaptionEqualsSign", "SONY", "zecon-cli send SONY USER a=", "a=b", "SONY USER 1 CODE a=b 02*"},
    // A space the shell does not split at; and the "_" a registration stored for a typed space.
    {"CaptionIdeographicSpace", "SONY", "zecon-cli send SONY USER ", "電源　入", "SONY USER 1 CODE 電源　入 02*"},
    {"CaptionStoredForSpaces", "SONY", "zecon-cli send SONY USER tw", "two_words", "SONY USER 1 CODE two_words 02*"},
    // Only that maker's buttons, of that category; TV both panels of the group.
    {"CaptionsOfThatMakerAndCategory", "SONY", "zecon-cli send SONY USER ", "Lamp",
     "ACME USER 2 CODE Fan 03*\nSONY TV2 1 CODE P 10*\nSONY USER 1 CODE Lamp 02*"},
    {"CaptionOfThePanel", "SONY", "zecon-cli send SONY TV2 ", "電源", "SONY TV2 1 CODE P 10*\nSONY TV1 2 CODE P 11*"},
    {"CaptionOfTheChannelPadInTheTvGroup", "SONY", "zecon-cli send SONY TV ", "TV/VIDEO",
     "SONY VTR1 2 CODE P 10*\nSONY TV1 13 CODE P 11*"},
    // An escape character never reaches the terminal: the other caption alone is offered.
    {"CaptionWithAnEscapeIsNotOffered", "SONY", "zecon-cli send SONY USER ", "Lamp",
     "SONY USER 1 CODE a\x1b[2Jb 02*\nSONY USER 2 CODE Lamp 03*"},
    // The maker as completion put it on the line, or quoted by hand; options between the words.
    {"CaptionAfterAQuotedMaker", "SONY", "zecon-cli send \\$\\(sh\\<x\\) USER ", "Lamp", "$(sh<x) USER 1 CODE Lamp 02*"},
    {"CaptionAfterASingleQuotedMaker", "SONY", "zecon-cli send '$(sh<x)' USER ", "Lamp", "$(sh<x) USER 1 CODE Lamp 02*"},
    {"CaptionAfterADoubleQuotedMaker", "SONY", "zecon-cli send \"a\\$b\" USER ", "Lamp", "a$b USER 1 CODE Lamp 02*"},
    {"CaptionAfterOptions", "SONY", "zecon-cli send --count 2 SONY --first code USER ", "Lamp",
     "SONY USER 1 CODE Lamp 02*"},
    // A line naming the registry is given settings naming none: the option typed is where it comes from.
    {"CaptionFromTheRegistryTyped", "SONY", "zecon-cli --registry reg.txt send SONY USER ", "Lamp",
     "SONY USER 1 CODE Lamp 02*"},
    {"CaptionFromTheRegistryTypedAfter", "SONY", "zecon-cli send --registry reg.txt SONY USER ", "Lamp",
     "SONY USER 1 CODE Lamp 02*"},
};

class Completion : public ::testing::TestWithParam<std::tuple<const char*, Case>> {};

TEST_P(Completion, OffersTheWordQuotedAndRunsNothing) {
  const std::string shell = std::get<0>(GetParam());
  const Case& c = std::get<1>(GetParam());
  if (!Have("zsh")) GTEST_SKIP() << "zsh is not installed (tools/install-deps)";
  if (!Have(shell)) GTEST_SKIP() << shell << " is not installed";
  const std::string bashCompletion = "/usr/share/bash-completion/bash_completion";
  if (shell == "bash" && !fs::exists(bashCompletion)) GTEST_SKIP() << "bash-completion is not installed";

  test::TempDir dir;
  const std::string d = dir.Path().string();
  fs::create_directory(dir.Path() / "bin");
  fs::create_directory(dir.Path() / "config");
  fs::create_symlink(ZECON_CLI_PATH, dir.Path() / "bin" / "zecon-cli");
  // What the makers would run, if anything ran them: a mark of it.
  test::WriteBytes(dir.File("x"), "touch " + d + "/ran\n");
  const bool registryTyped = std::string_view(c.typed).find("--registry") != std::string_view::npos;
  test::WriteBytes(dir.File("config/ZeCon.ini"), registryTyped ? "" : "[Com]\r\nFile=" + dir.File("reg.txt") + "\r\n");
  std::string registry = c.registry ? c.registry : c.maker + " TV2 1 CODE Power 10*";
  for (std::size_t at = registry.find('\n'); at != std::string::npos; at = registry.find('\n', at + 2))
    registry.replace(at, 1, "\r\n");
  test::WriteBytes(dir.File("reg.txt"), Sjis(registry) + "\r\n");
  const std::string completion = ZECON_COMPLETION_DIR;
  test::WriteBytes(dir.File("bashrc"), "source " + bashCompletion + "\nsource " + completion +
                                           "/zecon-cli.bash\n"
                                           "PATH=" + d + "/bin:$PATH\nexport XDG_CONFIG_HOME=" + d + "/config\nPS1=\n"
                                           "zc_done() { printf '%s' \"$READLINE_LINE\" > " + d +
                                           "/buffer.out; printf 'ZC-DONE\\n'; }\n"
                                           "bind -x '\"\\C-x\": zc_done'\n");
  test::WriteBytes(dir.File(".zshrc"), "PS1=\nPATH=" + d + "/bin:$PATH\nexport XDG_CONFIG_HOME=" + d +
                                           "/config\nfpath=(" + completion +
                                           " $fpath)\nautoload -Uz compinit && compinit -u -D\n"
                                           "zc-done() { print -r -- \"$BUFFER\" > " + d +
                                           "/buffer.out; print ZC-DONE; }\n"
                                           "zle -N zc-done && bindkey '^X' zc-done\n");
  test::WriteBytes(dir.File("drive.zsh"), kDriver);
  test::WriteBytes(dir.File("words.zsh"), kWords);
  test::WriteBytes(dir.File("line.txt"), c.typed);

  // timeout only keeps a shell that never answers from holding the suite.
  const std::string in = "cd " + d + " && ";
  ASSERT_EQ(std::system((in + "timeout 60 zsh -f drive.zsh " + shell + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir.Path() / "ran")) << "completing ran the maker's command";
  const std::string buffer = test::ReadBytes(dir.File("buffer.out"));
  ASSERT_EQ(std::system((in + "zsh -f words.zsh").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir.Path() / "ran")) << "reading the line ran the maker's command";
  // The line's last word is the maker (or the word of the row), whole, and the completion ended it.
  const std::string words = test::ReadBytes(dir.File("words.out"));
  const std::string last = words.substr(words.rfind('\n', words.size() - 2) + 1);
  EXPECT_EQ(last, (c.word ? std::string(c.word) : c.maker) + "\n") << "line: " << buffer;
  EXPECT_EQ(buffer.back() == '\n' ? buffer.substr(0, buffer.size() - 1).back() : buffer.back(), ' ')
      << "line: " << buffer;
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion,
                         ::testing::Combine(::testing::Values("bash", "zsh"), ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace zecon
