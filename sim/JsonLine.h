// One line of the simulator's log: a flat JSON object built field by field.
// Bytes outside printable ASCII are written as \u00XX (the byte's value), so a
// line stays valid JSON whatever the PC sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zecon::sim {

std::string JsonEscape(std::string_view bytes);

class JsonLine {
 public:
  JsonLine() : JsonLine(true) {}
  // A line that nobody reads (no log is open) takes its fields and builds
  // nothing, not even its opening brace.
  explicit JsonLine(bool built) : built_(built) {
    if (built_) Start();
  }
  // A line built in the room of `storage` (its text is dropped): a writer of
  // many lines hands the text of the last one back and allocates nothing.
  explicit JsonLine(std::string storage) : built_(true), body_(std::move(storage)) { Start(); }
  JsonLine& Add(std::string_view key, std::string_view text);
  JsonLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonLine& Add(std::string_view key, std::int64_t number);
  JsonLine& AddBool(std::string_view key, bool value);
  // Milliseconds written as seconds with three decimals.
  JsonLine& AddSeconds(std::string_view key, std::int64_t milliseconds);
  // The object, without a line end.
  std::string Text() const&;
  // The same from a line that is done with: its text is not copied.
  std::string Text() &&;
  // False for a line that nobody reads.
  bool Built() const { return built_; }

 private:
  void Start();
  // Writes the key and makes room for a value of `valueSize` bytes and more;
  // returns where the value goes. End marks the end of the value.
  char* Key(std::string_view key, std::size_t valueSize);
  void End(const char* end) { size_ = static_cast<std::size_t>(end - body_.data()); }

  bool built_;
  // The first `size_` bytes are the line, the rest room for more fields: the
  // fields are written in place, not appended one std::string call at a time.
  std::string body_;
  std::size_t size_ = 0;
};

}  // namespace zecon::sim
