// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/shell/ActivationRequest.h"

namespace zecon {
namespace {

constexpr std::string_view kVerb = "activate";

}  // namespace

bool IsActivationToken(std::string_view token) {
  if (token.empty() || token.size() > kMaxActivationRequest - kVerb.size() - 2) return false;
  for (const char c : token)
    if (c < '!' || c > '~') return false;
  return true;
}

std::string ActivationRequestLine(std::string_view token) {
  std::string line(kVerb);
  if (IsActivationToken(token)) {
    line += ' ';
    line += token;
  }
  return line + '\n';
}

std::optional<std::string> ParseActivationRequest(std::string_view line) {
  if (line.size() > kMaxActivationRequest || line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  if (line.substr(0, kVerb.size()) != kVerb) return std::nullopt;
  line.remove_prefix(kVerb.size());
  if (line.empty()) return std::string();
  if (line.front() != ' ') return std::nullopt;
  line.remove_prefix(1);
  if (!IsActivationToken(line)) return std::nullopt;
  return std::string(line);
}

}  // namespace zecon
