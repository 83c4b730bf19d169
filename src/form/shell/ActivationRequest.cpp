// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/shell/ActivationRequest.h"

namespace zecon {
namespace {

// The bare verb has no trailing space because its token is optional, while the open verb includes
// one because a file must follow.
constexpr std::string_view kVerb = "activate";
constexpr std::string_view kOpenVerb = "open ";
constexpr char kHexDigits[] = "0123456789abcdef";

// Takes lower case only, the form OpenRequestLine writes; "A" gives -1 and so refuses the line.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool IsActivationToken(std::string_view token) {
  // The 2 stands for the space and the LF: 512 - 8 - 2 leaves 502 bytes, so a line with the
  // longest token is exactly 512 long.
  if (token.empty() || token.size() > kMaxActivationRequest - kVerb.size() - 2) return false;
  // Shutting out space and LF keeps a token from splitting or ending the line that carries it.
  for (const char c : token)
    if (c < '!' || c > '~') return false;
  return true;
}

std::string ActivationRequestLine(std::string_view token) {
  std::string line(kVerb);
  // An unfit token is dropped, but the line still asks for activation.
  if (IsActivationToken(token)) {
    line += ' ';
    line += token;
  }
  return line + '\n';
}

std::optional<std::string> ParseActivationRequest(std::string_view line) {
  // The empty test must come before back(), which is undefined on an empty view.
  if (line.size() > kMaxActivationRequest || line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  if (line.substr(0, kVerb.size()) != kVerb) return std::nullopt;
  line.remove_prefix(kVerb.size());
  // "activate" alone gives an empty string, not nullopt; "activated" fails the next test, and
  // "activate " fails as an empty token.
  if (line.empty()) return std::string();
  if (line.front() != ' ') return std::nullopt;
  line.remove_prefix(1);
  if (!IsActivationToken(line)) return std::nullopt;
  return std::string(line);
}

std::string OpenRequestLine(std::string_view file, std::string_view token) {
  if (file.empty() || file.size() > kMaxOpenRequestFile || file.find('\0') != std::string_view::npos) return {};
  std::string line(kOpenVerb);
  for (const char c : file) {
    // Without the cast a byte above 127 could be negative and index outside the digits; 0xE3
    // becomes "e3".
    const auto byte = static_cast<unsigned char>(c);
    line += kHexDigits[byte >> 4];
    line += kHexDigits[byte & 0x0f];
  }
  if (IsActivationToken(token)) {
    line += ' ';
    line += token;
  }
  return line + '\n';
}

std::optional<TOpenRequest> ParseOpenRequest(std::string_view line) {
  if (line.size() > kMaxOpenRequest || line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  if (line.substr(0, kOpenVerb.size()) != kOpenVerb) return std::nullopt;
  line.remove_prefix(kOpenVerb.size());
  const std::size_t space = line.find(' ');
  const std::string_view hex = line.substr(0, space);
  // The even length keeps hex[i + 1] in range in the loop below.
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * kMaxOpenRequestFile) return std::nullopt;
  TOpenRequest request;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
    // "00" is refused too, since a file name cannot hold a NUL.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    request.File += static_cast<char>(high * 16 + low);
  }
  // A trailing space means an empty token and a second space an invalid one; both refuse the whole
  // line.
  if (space != std::string_view::npos) {
    const std::string_view token = line.substr(space + 1);
    if (!IsActivationToken(token)) return std::nullopt;
    request.Token = std::string(token);
  }
  return request;
}

}  // namespace zecon
