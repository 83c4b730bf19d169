// SPDX-License-Identifier: GPL-3.0-or-later
// CP932 conversion. Each thread keeps its converters open between texts, so a
// text must never see what the text before it left behind.
#include "core/text/Cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zecon {
namespace {

const std::string kA = "\xE3\x81\x82";      // "あ" in UTF-8
const std::string kASjis = "\x82\xA0";      // "あ" in CP932
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Cp932, ConvertsBothWays) {
  EXPECT_EQ(Sjis("ZEKU " + kA), "ZEKU " + kASjis);
  EXPECT_EQ(SjisToUtf8("ZEKU " + kASjis), "ZEKU " + kA);
  EXPECT_EQ(Sjis(""), "");
}

struct BadCase {
  const char* name;
  std::string in, out;
};

// Each bad sequence becomes one replacement; the bytes after it are kept, even
// when the bad sequence announced more bytes than it has.
TEST(Cp932, BadBytesAreReplacedAndWhatFollowsIsKept) {
  const BadCase toCp932[] = {
      {"byte that never starts UTF-8", "a\xFF" "b", "a?b"},
      {"lone continuation byte", "a\x80" "b", "a?b"},
      {"three-byte sequence cut after two", "a\xE3\x81" "bc", "a?bc"},
      {"four-byte lead before ASCII", "\xF0" "abc", "?abc"},
      {"character CP932 does not hold", "\xF0\x9F\x98\x80" "a", "?a"},
      {"cut at the end", "a\xE3\x81", "a?"},
  };
  for (const BadCase& c : toCp932) EXPECT_EQ(Sjis(c.in), c.out) << c.name;

  const BadCase toUtf8[] = {
      {"lead byte at the end", "a\x82", "a" + kReplacement},
      {"lead byte before a line break", "\x82\r\n", kReplacement + "\r\n"},
      {"lead byte before a control byte", "\x82\x1F" "a", kReplacement + "\x1F" "a"},
      {"byte that is no character", "\xFD" "a", kReplacement + "a"},
  };
  for (const BadCase& c : toUtf8) EXPECT_EQ(SjisToUtf8(c.in), c.out) << c.name;
}

// What a name may not lose: every text the lossy conversion marks with "?"
// has no exact form, and a "?" that was typed is kept.
TEST(Cp932, TheExactConversionRefusesWhatTheLossyOneReplaces) {
  for (const char* bad : {"a\xFF" "b", "a\x80" "b", "a\xE3\x81" "bc", "\xF0" "abc", "\xF0\x9F\x98\x80" "a", "a\xE3\x81"})
    EXPECT_EQ(SjisExact(bad), std::nullopt) << bad;
  EXPECT_EQ(SjisExact("?" + kA + "?"), "?" + kASjis + "?");
  EXPECT_EQ(SjisExact("A\tB"), "A\tB") << "control bytes are the registry's concern, not the conversion's";
  EXPECT_EQ(SjisExact(""), "");
  // A refused text leaves nothing behind for the next one.
  EXPECT_EQ(SjisExact("\xE3\x81"), std::nullopt);
  EXPECT_EQ(SjisExact(kA), kASjis);
}

TEST(Cp932, ATextAfterABadOneConvertsFromItsStart) {
  // A lead byte or a UTF-8 sequence cut at the end of one text must not join
  // the first byte of the next.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(SjisToUtf8("\x82"), kReplacement);
    EXPECT_EQ(SjisToUtf8(kASjis), kA);
    EXPECT_EQ(Sjis("\xE3\x81"), "?");
    EXPECT_EQ(Sjis(kA), kASjis);
  }
}

TEST(Cp932, ThreadsConvertAtTheSameTime) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        if (Sjis(kA) != kASjis || SjisToUtf8(kASjis) != kA) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace zecon
