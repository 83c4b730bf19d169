// One line of the simulator's log: a flat JSON object built field by field.
// Bytes outside printable ASCII are written as \u00XX (the byte's value), so a
// line stays valid JSON whatever the PC sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zecon::sim {

std::string JsonEscape(std::string_view bytes);

class JsonLine {
 public:
  // Room for a usual line up front, so that it is not regrown field by field.
  JsonLine() { body_.reserve(128); }
  // A line that nobody reads (no log is open) takes its fields and builds nothing.
  explicit JsonLine(bool built) : built_(built) {
    if (built_) body_.reserve(128);
  }
  JsonLine& Add(std::string_view key, std::string_view text);
  JsonLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonLine& Add(std::string_view key, std::int64_t number);
  JsonLine& AddBool(std::string_view key, bool value);
  // Milliseconds written as seconds with three decimals.
  JsonLine& AddSeconds(std::string_view key, std::int64_t milliseconds);
  // The object, without a line end.
  std::string Text() const { return body_ + "}"; }

 private:
  void Key(std::string_view key);
  bool built_ = true;
  std::string body_ = "{";
};

}  // namespace zecon::sim
