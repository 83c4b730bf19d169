// SPDX-License-Identifier: GPL-3.0-or-later
// The one request line a later start of the window sends to the running one,
// "activate" or "activate <token>" ended by LF, where the token is the
// desktop's activation token (xdg-activation) passed on; a start that names a
// registry file sends "open <file> [<token>]" instead, the file's bytes in
// hexadecimal. Not responsible for the socket that carries it: the view's
// SingleInstance.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zecon {

// A request line longer than this, its LF included, is no request.
inline constexpr std::size_t kMaxActivationRequest = 512;

// The longest file name an open request carries (the system's PATH_MAX).
inline constexpr std::size_t kMaxOpenRequestFile = 4096;
// An open request line longer than this, its LF included, is no request.
inline constexpr std::size_t kMaxOpenRequest = 5 + 2 * kMaxOpenRequestFile + kMaxActivationRequest;

// A token of printable ASCII without spaces (33 to 126), 1 to the most bytes
// a request line leaves room for. Anything else is passed on to nobody.
bool IsActivationToken(std::string_view token);

// The line a later start sends for `token` (empty: none).
std::string ActivationRequestLine(std::string_view token);

// The token of a well-formed request line (empty when it has none); nullopt
// for any other bytes. `line` is everything up to and including the first LF.
std::optional<std::string> ParseActivationRequest(std::string_view line);

struct TOpenRequest {
  std::string File;   // as the file system spells it: 1 to kMaxOpenRequestFile bytes, no NUL
  std::string Token;  // empty when none
};

// The line a later start sends to have `file` opened; empty when the name
// cannot be carried (empty, too long, or with a NUL in it). A token that is
// none is left out.
std::string OpenRequestLine(std::string_view file, std::string_view token);

// The file and token of a well-formed open request line; nullopt for any
// other bytes (an activate line included).
std::optional<TOpenRequest> ParseOpenRequest(std::string_view line);

}  // namespace zecon
