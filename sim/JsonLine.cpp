#include "JsonLine.h"

#include <array>

namespace zecon::sim {

namespace {

// Printable ASCII but the quote and the backslash: written as it is.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

bool IsPlain(unsigned char c) { return kPlain[c]; }

// Appends `bytes` escaped to `out`: runs of plain characters in one piece.
void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = i;
    while (run < bytes.size() && IsPlain(static_cast<unsigned char>(bytes[run]))) ++run;
    out.append(bytes.data() + i, run - i);
    if (run == bytes.size()) break;
    unsigned char c = static_cast<unsigned char>(bytes[run]);
    if (c == '"' || c == '\\') {
      const char escaped[2] = {'\\', static_cast<char>(c)};
      out.append(escaped, 2);
    } else {
      const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escaped, 6);
    }
    i = run + 1;
  }
}

}  // namespace

std::string JsonEscape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendEscaped(out, bytes);
  return out;
}

void JsonLine::Key(std::string_view key) {
  if (body_.size() > 1) body_ += ',';
  body_ += '"';
  AppendEscaped(body_, key);
  body_ += "\":";
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view text) {
  if (!built_) return *this;
  Key(key);
  body_ += '"';
  AppendEscaped(body_, text);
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
  // Widened first so that the most negative value has a magnitude too.
  long long ms = static_cast<long long>(milliseconds);
  unsigned long long magnitude =
      ms < 0 ? 0ULL - static_cast<unsigned long long>(ms) : static_cast<unsigned long long>(ms);
  if (ms < 0) body_ += '-';
  body_ += std::to_string(magnitude / 1000);
  const unsigned thousandths = static_cast<unsigned>(magnitude % 1000);
  const char fraction[4] = {'.', static_cast<char>('0' + thousandths / 100),
                            static_cast<char>('0' + thousandths / 10 % 10),
                            static_cast<char>('0' + thousandths % 10)};
  body_.append(fraction, 4);
  return *this;
}

}  // namespace zecon::sim
