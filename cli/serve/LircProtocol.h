// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol lircd speaks to its clients (irsend, irw, lirc_client and the
// many scripts written against them), as pure functions: a connection's bytes
// cut into command lines, each line read as a directive, and each reply built
// byte for byte as lircd builds it. No sockets here; LircListener serves them.
//
// A reply is BEGIN, the command line exactly as received, SUCCESS or ERROR,
// optionally DATA, a count and that many lines, then END, each line ended by
// "\n". lircd's own texts are kept where a client may read them ("unknown
// remote: \"X\"", "not repeating", ...): they are the protocol's, English
// whatever the user's language.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serve/Listener.h"

namespace zecon::cli::serve::lirc {

// The longest command line kept, its "\n" not counted. lircd and irsend
// never make one longer than 256 bytes; a longer line is answered with an
// ERROR as soon as it passes the limit, its first kLineLimit bytes standing
// for the command, and the rest of it is read and dropped up to its "\n".
inline constexpr std::size_t kLineLimit = 1024;

// The most times SEND_ONCE's count may ask for, as lircd's --repeat-max.
inline constexpr int kCountLimit = 600;

// The TCP port lircd --listen takes when none is given.
inline constexpr int kDefaultPort = 8765;

// lircd's packet to every client when it has read its remotes again.
inline constexpr std::string_view kSighupPacket = "BEGIN\nSIGHUP\nEND\n";

// Cuts a connection's bytes into lines; holds at most kLineLimit bytes of a
// line not yet ended, whatever the client sends.
class TLineSplitter {
 public:
  struct TLine {
    std::string Text;      // without its "\n"; a "\r" before it kept
    bool TooLong = false;  // Text is then the line's first kLineLimit bytes
    bool operator==(const TLine&) const = default;
  };
  // Appends to `out` every line `bytes` completes (and a line that passed
  // the limit, once).
  void Feed(std::string_view bytes, std::vector<TLine>& out);
  // Bytes of an unended line held.
  std::size_t Held() const { return partial_.size(); }

 private:
  std::string partial_;
  bool dropping_ = false;  // inside a line already answered as too long
};

// The reply to `line` (as received, without its "\n"): SUCCESS with `data`
// (no DATA section when it is empty, as lircd answers a LIST with nothing to
// list), or ERROR with the text as its one data line. A "\n" inside a data
// line would end it early: it stands as a space.
std::string SuccessReply(std::string_view line, const std::vector<std::string>& data = {});
std::string ErrorReply(std::string_view line, std::string_view text);
// VERSION's: SUCCESS with its one data line even when empty.
std::string VersionReply(std::string_view line, std::string_view version);

// The error texts a client may see, lircd's own.
std::string UnknownRemote(std::string_view name);     // unknown remote: "X"
std::string UnknownCommand(std::string_view name);    // unknown command: "X"
std::string UnknownDirective(std::string_view word);  // unknown directive: "X"
inline constexpr std::string_view kNotRepeating = "not repeating";
inline constexpr std::string_view kAlreadyRepeating = "already repeating";

// The remotes as LIST names them: the makers of the registry, each once, in
// the registry's order.
std::vector<std::string> Remotes(const std::vector<TButton>& buttons);
// LIST remote's line of a key: 16 hex digits, a space, the key name. The
// digits stand for the button: its category (TV1 1, TV2 2, VTR1 3, VTR2 4,
// USER 5) times 256 plus its number.
std::string KeyLine(const TButton& button);

// A remote found by its name: the maker itself, else one that differs only
// in the case of ASCII letters (lircd compares names so). nullopt for none.
std::optional<std::string> FindRemote(const std::vector<TButton>& buttons, std::string_view name);
// A key of `maker` found by its name: the key name, else the caption (a
// USER button's comment), each first exactly, then ignoring the case of
// ASCII letters. `text` is the reply's error when there is no one key.
struct TFoundKey {
  std::optional<TButton> Button;
  std::string Error;
};
TFoundKey FindKey(const std::vector<TButton>& buttons, std::string_view maker, std::string_view name);

// What a command line asks of the listener.
struct TPlan {
  enum class TKind {
    Reply,      // answered at once: `Reply`
    SendOnce,   // each of `Keys` in order, each `Count` times, then SUCCESS
    SendStart,  // `Keys[0]` again and again until SEND_STOP
    SendStop,   // stops the repeat, when it is of `Maker` (if given) and `Keys[0]` (if given)
  };
  TKind Kind = TKind::Reply;
  std::string Reply;
  std::vector<TButton> Keys;
  int Count = 1;
  std::optional<std::string> Maker;
};
// Reads one command line (without its "\n") against the registry's buttons.
// `version` is VERSION's answer. Every name is checked before anything is
// planned: a SEND_ONCE with one unknown key sends none.
TPlan PlanCommand(std::string_view line, const std::vector<TButton>& buttons, std::string_view version);

// The answer to a line that passed kLineLimit (`prefix` its first bytes).
std::string TooLongReply(std::string_view prefix);

}  // namespace zecon::cli::serve::lirc
