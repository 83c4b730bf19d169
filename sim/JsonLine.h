// SPDX-License-Identifier: GPL-3.0-or-later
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
  // A line that nobody reads (no log is open) takes its fields and builds
  // nothing, not even its opening brace.
  explicit JsonLine(bool built = true) : built_(built) {}
  // Starts a new line, as JsonLine(built) would.
  void Restart(bool built);
  JsonLine& Add(std::string_view key, std::string_view text);
  JsonLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonLine& Add(std::string_view key, std::int64_t number);
  JsonLine& AddBool(std::string_view key, bool value);
  // Milliseconds written as seconds with three decimals.
  JsonLine& AddSeconds(std::string_view key, std::int64_t milliseconds);
  // The object, without a line end.
  std::string Finish() const;
  // False for a line that nobody reads.
  bool Built() const { return built_; }

 private:
  // Appends the key, after the brace or the comma, up to the value.
  void Key(std::string_view key);

  bool built_;
  std::string body_;  // the fields so far, from the opening brace
};

}  // namespace zecon::sim
