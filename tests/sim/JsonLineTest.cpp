// SPDX-License-Identifier: GPL-3.0-or-later
// The log line's escaping, which takes eight plain bytes at a time: every byte
// value at every place of a word and of the short rest must come out as it
// would byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "JsonLine.h"

namespace zecon::sim {
namespace {

std::string EscapedByte(unsigned char c) {
  if (c == '"' || c == '\\') return std::string("\\") + static_cast<char>(c);
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", c);
  return text;
}

TEST(JsonEscapeTest, EveryByteAtEveryPlaceIsEscapedAsItsOwn) {
  // 19 bytes: two whole words and a rest of three.
  for (int c = 0; c < 256; ++c) {
    for (std::size_t at = 0; at < 19; ++at) {
      std::string bytes(19, 'a');
      bytes[at] = static_cast<char>(c);
      std::string expected;
      for (char b : bytes) expected += EscapedByte(static_cast<unsigned char>(b));
      ASSERT_EQ(JsonEscape(bytes), expected) << "byte " << c << " at " << at;
    }
  }
}

TEST(JsonEscapeTest, TextsOfEveryLengthAroundAWord) {
  for (std::size_t size = 0; size <= 17; ++size) {
    std::string plain(size, 'x');
    EXPECT_EQ(JsonEscape(plain), plain) << size;
    EXPECT_EQ(JsonEscape(std::string(size, '\x01')).size(), 6 * size) << size;
  }
}

TEST(JsonLineTest, ALongLineAndThenAShortOneInItsRoom) {
  std::string quotes;
  for (int i = 0; i < 300; ++i) quotes += "\\\"";
  JsonLine line(true);
  line.AddSeconds("t", -1500).Add("cmd", std::string(300, '"')).Add("n", std::int64_t{-42}).AddBool("b", true);
  EXPECT_EQ(line.Finish(), R"({"t":-1.500,"cmd":")" + quotes + R"(","n":-42,"b":true})");
  line.Restart(true);
  line.Add("kind", "unknown");
  EXPECT_EQ(line.Finish(), R"({"kind":"unknown"})");
}

TEST(JsonLineTest, FirstFieldOpensTheLineAndNumbersAtTheirEnds) {
  JsonLine line(true);
  EXPECT_EQ(line.Finish(), "{}") << "a line without fields";
  line.Restart(true);
  line.AddSeconds("t", 0).AddSeconds("u", 9'999).AddSeconds("v", -1);
  EXPECT_EQ(line.Finish(), R"({"t":0.000,"u":9.999,"v":-0.001})");
  line.Restart(true);
  line.AddSeconds("t", INT64_MIN).Add("n", std::int64_t{INT64_MIN}).Add("m", std::int64_t{99});
  EXPECT_EQ(line.Finish(),
            R"({"t":-9223372036854775.808,"n":-9223372036854775808,"m":99})");
  line.Restart(false);
  line.Add("kind", "unknown").AddSeconds("t", 5);
  EXPECT_EQ(line.Finish(), "{}") << "a line that nobody reads";
}

}  // namespace
}  // namespace zecon::sim
