// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-capacity texts: every write leaves the terminator right after the
// last byte and the length counting exactly the bytes before it.
#include "core/text/FixedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zecon {
namespace {

template <std::size_t N>
void ExpectText(const FixedText<N>& text, const std::string& expected) {
  EXPECT_EQ(text.View(), expected);
  EXPECT_EQ(text.Length(), expected.size());
  EXPECT_EQ(std::strlen(text.CStr()), expected.size());
  EXPECT_EQ(std::string(text.CStr()), expected);
}

TEST(FixedTextTest, PutReplacesInsideAndGrowsRightAfterTheEnd) {
  FixedText<8> text;
  text.Set("ABCDEF");
  text.Set("QCQ");  // a longer text stood here before
  EXPECT_TRUE(text.Put(0, 'q'));
  ExpectText(text, "qCQ");
  EXPECT_TRUE(text.Put(3, 'x'));
  ExpectText(text, "qCQx");
  EXPECT_FALSE(text.Put(6, 'y')) << "past the end it would leave a gap";
  ExpectText(text, "qCQx");
  EXPECT_TRUE(text.Put(1, '\0'));
  ExpectText(text, "q");
}

TEST(FixedTextTest, FillsToItsCapacityAndNoFurther) {
  FixedText<4> text;
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(text.Put(i, static_cast<char>('a' + i)));
  EXPECT_FALSE(text.Put(4, 'e'));
  ExpectText(text, "abcd");
  text.Set("too long for it");
  ExpectText(text, "too ");
}

TEST(FixedTextTest, TerminateOnlyShortens) {
  FixedText<8> text;
  text.Set("ABCDEF");
  text.Set("AB");
  text.Terminate(5);
  ExpectText(text, "AB");
  text.Terminate(1);
  ExpectText(text, "A");
  text.Terminate(0);
  ExpectText(text, "");
  EXPECT_TRUE(text.Empty());
}

// A view shows the text again when its revision moved: every kind of write
// raises it, and a refused write leaves it.
TEST(FixedTextTest, EveryWriteRaisesTheRevision) {
  FixedText<4> text;
  struct Write {
    const char* what;
    bool (*write)(FixedText<4>&);  // false: the write stored nothing
  } writes[] = {
      {"Set", [](FixedText<4>& t) { t.Set("AB"); return true; }},
      {"Set of the same text", [](FixedText<4>& t) { t.Set("AB"); return true; }},
      {"Put inside", [](FixedText<4>& t) { return t.Put(0, 'X'); }},
      {"Put at the end", [](FixedText<4>& t) { return t.Put(2, 'C'); }},
      {"Put past the end", [](FixedText<4>& t) { return t.Put(4, 'D'); }},
      {"Terminate shorter", [](FixedText<4>& t) { t.Terminate(1); return true; }},
      {"Terminate not shorter", [](FixedText<4>& t) { t.Terminate(3); return false; }},
      {"Clear", [](FixedText<4>& t) { t.Clear(); return true; }},
  };
  for (const Write& w : writes) {
    const std::uint64_t before = text.Revision();
    const bool stored = w.write(text);
    EXPECT_EQ(text.Revision() != before, stored) << w.what;
  }
}

}  // namespace
}  // namespace zecon
