#include "JsonLine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "PutText.h"

namespace zecon::sim {

namespace {

// Each byte as a line writes it: printable ASCII as it is, the quote and the
// backslash after a backslash, any other byte as \u00XX.
struct EscapedByte {
  char text[7];
  unsigned char size;
};

constexpr std::array<EscapedByte, 256> kEscaped = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<EscapedByte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    EscapedByte& e = table[static_cast<std::size_t>(c)];
    if (c == '"' || c == '\\') {
      e = {{'\\', static_cast<char>(c)}, 2};
    } else if (c >= 0x20 && c < 0x7F) {
      e = {{static_cast<char>(c)}, 1};
    } else {
      e = {{'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]}, 6};
    }
  }
  return table;
}();

// A byte's table entry is copied whole, eight bytes in one move; what it writes
// past the byte's own characters lands in room past the end, cut off again.
constexpr std::size_t kSlack = sizeof(EscapedByte) - 1;
// Room for `size` bytes escaped: six characters each at most.
constexpr std::size_t EscapedRoom(std::size_t size) { return 6 * size + kSlack; }

char* PutEscapedByte(char* to, char c) {
  const EscapedByte& e = kEscaped[static_cast<unsigned char>(c)];
  std::memcpy(to, &e, sizeof e);
  return to + e.size;
}

// Writes `bytes` escaped at `to`, which has EscapedRoom(bytes.size()) bytes of
// room, and returns the end. No branch and no call per byte, and eight bytes a
// round: under the fuzzer's instrumentation each compare of a loop is a call,
// and every command's bytes go through here while a log is open.
char* PutEscaped(char* to, std::string_view bytes) {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  for (; end - from >= 8; from += 8) {
    for (int k = 0; k < 8; ++k) to = PutEscapedByte(to, from[k]);
  }
  for (; from != end; ++from) to = PutEscapedByte(to, *from);
  return to;
}

}  // namespace

std::string JsonEscape(std::string_view bytes) {
  std::string out(EscapedRoom(bytes.size()), '\0');
  out.resize(static_cast<std::size_t>(PutEscaped(out.data(), bytes) - out.data()));
  return out;
}

void JsonLine::Start() {
  // Room for a usual line up front, so that it is not regrown field by field.
  body_.resize(std::max<std::size_t>(128, body_.capacity()));
  body_[0] = '{';
  size_ = 1;
}

std::string JsonLine::Text() const& {
  if (!built_) return "{}";
  return std::string(body_.data(), size_) + "}";
}

std::string JsonLine::Text() && {
  if (!built_) return "{}";
  body_.resize(size_);
  body_ += '}';
  return std::move(body_);
}

char* JsonLine::Key(std::string_view key, std::size_t valueSize) {
  const bool comma = size_ > 1;
  const std::size_t need = size_ + comma + EscapedRoom(key.size()) + 3 + valueSize + kSlack;
  if (need > body_.size()) body_.resize(std::max(need, 2 * body_.size()));
  char* to = body_.data() + size_;
  if (comma) *to++ = ',';
  *to++ = '"';
  to = PutEscaped(to, key);
  *to++ = '"';
  *to++ = ':';
  return to;
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view text) {
  if (!built_) return *this;
  char* to = Key(key, EscapedRoom(text.size()) + 2);
  *to++ = '"';
  to = PutEscaped(to, text);
  *to++ = '"';
  End(to);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, std::int64_t number) {
  if (!built_) return *this;
  const DecimalText digits(number);
  char* to = Key(key, digits.View().size());
  std::memcpy(to, digits.View().data(), digits.View().size());
  End(to + digits.View().size());
  return *this;
}

JsonLine& JsonLine::AddBool(std::string_view key, bool value) {
  if (!built_) return *this;
  const std::string_view word = value ? "true" : "false";
  char* to = Key(key, word.size());
  std::memcpy(to, word.data(), word.size());
  End(to + word.size());
  return *this;
}

JsonLine& JsonLine::AddSeconds(std::string_view key, std::int64_t milliseconds) {
  if (!built_) return *this;
  // Widened first so that the most negative value has a magnitude too.
  long long ms = static_cast<long long>(milliseconds);
  unsigned long long magnitude =
      ms < 0 ? 0ULL - static_cast<unsigned long long>(ms) : static_cast<unsigned long long>(ms);
  const DecimalText seconds(static_cast<long long>(magnitude / 1000));
  const std::string_view whole = seconds.View();
  char* to = Key(key, (ms < 0) + whole.size() + 4);
  if (ms < 0) *to++ = '-';
  std::memcpy(to, whole.data(), whole.size());
  to += whole.size();
  const unsigned thousandths = static_cast<unsigned>(magnitude % 1000);
  *to++ = '.';
  *to++ = static_cast<char>('0' + thousandths / 100);
  *to++ = static_cast<char>('0' + thousandths / 10 % 10);
  *to++ = static_cast<char>('0' + thousandths % 10);
  End(to);
  return *this;
}

}  // namespace zecon::sim
