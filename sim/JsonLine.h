// One line of the simulator's log: a flat JSON object built field by field.
// Bytes outside printable ASCII are written as \u00XX (the byte's value), so a
// line stays valid JSON whatever the PC sent. Keys are the simulator's own
// plain words ("t", "cmd", "kind", ...) and are written as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zecon::sim {

std::string JsonEscape(std::string_view bytes);

class JsonLine {
 public:
  // A line that nobody reads (no log is open) takes its fields and builds
  // nothing, not even its opening brace.
  JsonLine() = default;
  explicit JsonLine(bool built) { Restart(built); }
  // Starts a new line in the room of the last one, so that a writer of many
  // lines allocates nothing once the room has grown to its longest line.
  void Restart(bool built);
  JsonLine& Add(std::string_view key, std::string_view text);
  JsonLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  // A word of the simulator's own (a kind, a refusal, digits the unit checked):
  // printable ASCII without quote or backslash, written as it is.
  JsonLine& AddWord(std::string_view key, std::string_view word);
  JsonLine& Add(std::string_view key, std::int64_t number);
  JsonLine& AddBool(std::string_view key, bool value);
  // Milliseconds written as seconds with three decimals.
  JsonLine& AddSeconds(std::string_view key, std::int64_t milliseconds);
  // Closes the line: the object, without a line end. It stays until the next
  // Restart; no field is added after it.
  const std::string& Finish();
  // False for a line that nobody reads.
  bool Built() const { return built_ != 0; }

 private:
  // Writes the key and makes room for a value of `valueSize` bytes and more;
  // returns where the value goes. End marks the end of the value.
  char* Key(std::string_view key, std::size_t valueSize);
  // Makes the room at least `need` bytes.
  void Grow(std::size_t need);
  void End(const char* end) { size_ = static_cast<std::size_t>(end - body_.data()); }

  // 1 when built: a byte, not a bool, which the sanitizer checks at each of
  // the many reads.
  std::uint8_t built_ = 0;
  // The first `size_` bytes are the fields, each after its comma (Finish puts
  // the brace over the first), the rest room for more: the fields are written
  // in place, not appended one std::string call at a time.
  std::string body_;
  std::size_t size_ = 0;
  std::string text_;  // the finished line
};

}  // namespace zecon::sim
