// Texts the unit writes often (its information reply, state texts, log lines)
// written straight into a buffer sized beforehand: a call to std::string or
// printf per field costs more than the field, and every "I" writes a few dozen.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zecon::sim {

// Room that PutDecimal needs at most, for any value and a width up to 40.
inline constexpr std::size_t kDecimalRoom = 48;

// `value` as printf's "%0<width>d" writes it: the sign, then the digits padded
// with zeros to `width` (the sign counts; at most 40).
class DecimalText {
 public:
  explicit DecimalText(long long value, std::size_t width = 1) {
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    // Written from the back: digits, the zeros, the sign.
    char* const end = text_ + sizeof text_;
    first_ = end;
    unsigned long long rest = magnitude;
    do {
      *--first_ = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    const std::size_t digits = value < 0 && width > 0 ? width - 1 : width;
    while (static_cast<std::size_t>(end - first_) < digits && first_ > text_ + 1) *--first_ = '0';
    if (value < 0) *--first_ = '-';
  }
  std::string_view View() const {
    return {first_, static_cast<std::size_t>(text_ + sizeof text_ - first_)};
  }

 private:
  char text_[kDecimalRoom];
  char* first_;
};

// Copies `text` to `to` and returns its end.
inline char* PutText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// `value` as "%0<width>d" writes it, at `to`; returns the end. Inlined, so
// that a constant width leaves one compare for the usual fields.
[[gnu::always_inline]] inline char* PutDecimal(char* to, long long value, std::size_t width = 1) {
  // The usual fields: one or two digits.
  if (static_cast<unsigned long long>(value) < 100 && width <= 2) {
    to[0] = static_cast<char>('0' + value / 10);
    to[1] = static_cast<char>('0' + value % 10);
    if (width == 2 || value >= 10) return to + 2;
    to[0] = to[1];
    return to + 1;
  }
  return PutText(to, DecimalText(value, width).View());
}

inline void AppendDecimal(std::string& out, long long value, std::size_t width = 1) {
  out += DecimalText(value, width).View();
}

}  // namespace zecon::sim
