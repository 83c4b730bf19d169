// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonLine.h"

namespace zecon::sim {

// Written by hand rather than by nlohmann-json: the log's readers (its tests
// among them) take every byte outside printable ASCII as \u00XX, tab and DEL
// included, and "t" with exactly three decimals; nlohmann-json writes tab as
// \t, leaves DEL as it is, refuses bytes that are no UTF-8 and writes numbers
// of its own precision.
std::string JsonEscape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

void JsonLine::Restart(bool built) {
  built_ = built;
  body_.clear();
}

std::string JsonLine::Finish() const { return body_.empty() ? "{}" : body_ + "}"; }

void JsonLine::Key(std::string_view key) {
  body_ += body_.empty() ? '{' : ',';
  body_ += '"';
  body_ += JsonEscape(key);
  body_ += "\":";
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view text) {
  if (!built_) return *this;
  Key(key);
  body_ += '"';
  body_ += JsonEscape(text);
  body_ += '"';
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, std::int64_t number) {
  if (!built_) return *this;
  Key(key);
  body_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::AddBool(std::string_view key, bool value) {
  if (!built_) return *this;
  Key(key);
  body_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::AddSeconds(std::string_view key, std::int64_t milliseconds) {
  if (!built_) return *this;
  Key(key);
  // Unsigned, so that the most negative value has a magnitude too.
  const unsigned long long magnitude = milliseconds < 0
                                           ? 0ULL - static_cast<unsigned long long>(milliseconds)
                                           : static_cast<unsigned long long>(milliseconds);
  if (milliseconds < 0) body_ += '-';
  body_ += std::to_string(magnitude / 1000);
  body_ += '.';
  body_ += std::to_string(1000 + magnitude % 1000).substr(1);
  return *this;
}

}  // namespace zecon::sim
