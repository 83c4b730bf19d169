// SPDX-License-Identifier: GPL-3.0-or-later
// A NUL-terminated byte text of fixed capacity that never stores past its end:
// the shared texts of the session engine. After every write its terminator
// stands right after its last byte and Length() counts exactly those bytes.
// Like a control model it counts its changes, so a view can tell when to
// show it again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    ++revision_;
  }
  void Clear() { Set({}); }

  // Stores one byte at `index`: inside the text it replaces a byte, right
  // after the text it makes the text one longer; a NUL ends the text there.
  // False past the capacity, and past the text's end, where it would leave a
  // gap of bytes that were never written.
  bool Put(std::size_t index, char c) {
    if (index >= Capacity || index > length_) return false;
    data_[index] = c;
    ++revision_;
    if (c == '\0') {
      length_ = index;
    } else if (index == length_) {
      data_[++length_] = '\0';
    }
    return true;
  }
  // Ends the text after `length` bytes; a text that is not longer stays as it is.
  void Terminate(std::size_t length) {
    if (length >= length_) return;
    data_[length] = '\0';
    length_ = length;
    ++revision_;
  }

  std::string_view View() const { return {data_, length_}; }
  std::string Str() const { return std::string(View()); }
  const char* CStr() const { return data_; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  // Raised by every write.
  std::uint64_t Revision() const { return revision_; }

 private:
  char data_[Capacity + 1];
  std::size_t length_ = 0;
  std::uint64_t revision_ = 0;
};

}  // namespace zecon
