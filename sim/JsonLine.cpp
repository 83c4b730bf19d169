#include "JsonLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

[[gnu::always_inline]] inline char* PutEscapedByte(char* to, char c) {
  const EscapedByte& e = kEscaped[static_cast<unsigned char>(c)];
  std::memcpy(to, &e, sizeof e);
  return to + e.size;
}

// Whether all eight bytes of `word` are written as they are (bytes 0x20..0x7E
// but the quote and the backslash), found with word arithmetic: a byte is zero
// in `x` exactly when the high bit of that byte of (x - 0x01..) & ~x is set,
// and one below 0x20 when that of (x - 0x20..) & ~x is (for bytes below 0x80).
bool AllPlain(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x; };
  const std::uint64_t odd = word | ((word - 0x20 * kOnes) & ~word) | zeroByte(word ^ ('"' * kOnes)) |
                            zeroByte(word ^ ('\\' * kOnes)) | zeroByte(word ^ (0x7F * kOnes));
  return (odd & kHigh) == 0;
}

// Writes `bytes` escaped at `to`, which has EscapedRoom(bytes.size()) bytes of
// room, and returns the end. Every command's bytes go through here while a log
// is open, and under the fuzzer's instrumentation each compare and each step of
// a pointer is a call: so eight plain bytes at a time are tested and copied as
// one word (the last few padded with spaces), and only the other words go
// byte by byte through the table.
char* PutEscaped(char* to, std::string_view bytes) {
  const char* from = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; left -= 8, from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (AllPlain(word)) {
      std::memcpy(to, &word, sizeof word);
      to += sizeof word;
    } else {
      for (int k = 0; k < 8; ++k) to = PutEscapedByte(to, from[k]);
    }
  }
  if (left == 0) return to;
  std::uint64_t word = 0x2020202020202020;
  std::memcpy(&word, from, left);
  if (AllPlain(word)) {
    std::memcpy(to, from, left);
    return to + left;
  }
  for (; left > 0; --left, ++from) to = PutEscapedByte(to, *from);
  return to;
}

}  // namespace

std::string JsonEscape(std::string_view bytes) {
  std::string out(EscapedRoom(bytes.size()), '\0');
  out.resize(static_cast<std::size_t>(PutEscaped(out.data(), bytes) - out.data()));
  return out;
}

void JsonLine::Restart(bool built) {
  built_ = built ? 1 : 0;
  size_ = 0;
}

const std::string& JsonLine::Finish() {
  // A line that nobody reads has no fields either.
  if (size_ == 0) {
    text_ = "{}";
    return text_;
  }
  // The room stays as it is for the next line; the text is its copy. The
  // first field's comma becomes the brace, and every field leaves room behind
  // it, so the closing one fits.
  body_[0] = '{';
  body_[size_] = '}';
  text_.assign(body_.data(), size_ + 1);
  return text_;
}

void JsonLine::Grow(std::size_t need) {
  // A usual line fits in the first room; a longer one doubles it.
  body_.resize(std::max({need, 2 * body_.size(), std::size_t{128}}));
}

char* JsonLine::Key(std::string_view key, std::size_t valueSize) {
  // Every field opens with its comma, so that none asks whether it is the
  // first: under the fuzzer each compare is a call, and each command's line
  // has three or four fields.
  const std::size_t need = size_ + 4 + key.size() + valueSize + kSlack;
  if (need > body_.size()) Grow(need);
  char* to = body_.data() + size_;
  to[0] = ',';
  to[1] = '"';
  to = PutText(to + 2, key);
  to[0] = '"';
  to[1] = ':';
  return to + 2;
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

JsonLine& JsonLine::AddWord(std::string_view key, std::string_view word) {
  if (!built_) return *this;
  char* to = Key(key, word.size() + 2);
  *to = '"';
  to = PutText(to + 1, word);
  *to = '"';
  End(to + 1);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, std::int64_t number) {
  if (!built_) return *this;
  End(PutDecimal(Key(key, kDecimalRoom), number));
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
  const bool negative = ms < 0;
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(ms) : static_cast<unsigned long long>(ms);
  char* to = Key(key, 1 + kDecimalRoom + 4);
  *to = '-';
  to = PutDecimal(to + negative, static_cast<long long>(magnitude / 1000));
  const unsigned thousandths = static_cast<unsigned>(magnitude % 1000);
  *to++ = '.';
  *to++ = static_cast<char>('0' + thousandths / 100);
  *to++ = static_cast<char>('0' + thousandths / 10 % 10);
  *to++ = static_cast<char>('0' + thousandths % 10);
  End(to);
  return *this;
}

}  // namespace zecon::sim
