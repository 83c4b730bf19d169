// A NUL-terminated byte text of fixed capacity that never stores past its end:
// the shared texts of the session engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zecon {

template <std::size_t Capacity>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  FixedText() { data_[0] = '\0'; }

  // Stores the text cut to the capacity. A NUL inside the text ends it, as it
  // would end a C string.
  void Set(std::string_view text) {
    std::size_t n = std::min(text.size(), Capacity);
    if (n > 0) std::memmove(data_, text.data(), n);
    data_[n] = '\0';
    length_ = static_cast<std::size_t>(std::strlen(data_));
  }
  void Clear() { Set({}); }

  // Stores one byte at `index` (no terminator is moved); false past the end.
  bool Put(std::size_t index, char c) {
    if (index >= Capacity) return false;
    data_[index] = c;
    return true;
  }
  // Ends the text after `length` bytes (cut to the capacity).
  void Terminate(std::size_t length) {
    length = std::min(length, Capacity);
    data_[length] = '\0';
    length_ = std::strlen(data_);
  }

  std::string_view View() const { return {data_, length_}; }
  std::string Str() const { return std::string(View()); }
  const char* CStr() const { return data_; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  char data_[Capacity + 1];
  std::size_t length_ = 0;
};

}  // namespace zecon
