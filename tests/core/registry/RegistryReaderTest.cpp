// SPDX-License-Identifier: GPL-3.0-or-later
// The registry file reader and writer as pure functions: bytes in, six-word
// lines out, and entry lines plus signal texts back to bytes.
#include "core/registry/RegistryFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/Errors.h"
#include "core/registry/SignalTable.h"
#include "support/RegistryLines.h"

namespace zecon {
namespace {

using namespace std::string_literals;

// Puts one space between words whatever separators the file had, so the tests compare the words
// and not the spacing.
std::string Joined(const RegistryWords& w) {
  return w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " " + w[5];
}

std::vector<std::string> Lines(const std::vector<RegistryWords>& lines) {
  std::vector<std::string> out;
  for (const auto& w : lines) out.push_back(Joined(w));
  return out;
}

// Reads the bytes fed in pieces of `chunk` bytes (0: all at once).
std::vector<std::string> Read(const std::string& bytes, std::size_t chunk = 0) {
  // The whole text goes through the shared helper; the pieces below drive the reader directly.
  if (chunk == 0) return Lines(test::RegistryLinesOf(bytes));
  std::vector<std::string> out;
  RegistryLineReader reader([&](const RegistryWords& w) { out.push_back(Joined(w)); });
  // `substr` shortens the last piece at the end of the text. The loop stops at the first `false`,
  // which the reader returns once it has met Ctrl-Z.
  for (std::size_t at = 0; at < bytes.size(); at += chunk)
    if (!reader.Feed(std::string_view(bytes).substr(at, chunk))) break;
  // A last line without a line break is only complete once the reader knows that no more bytes
  // follow, so this call is needed after the last piece.
  reader.Finish();
  return out;
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// `lines` holds the expected lines in the form `Joined` gives them, in file order; an empty list
// means that nothing may be yielded.
struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

const std::string kA = "A TV1 1 CODE None 01*";
const std::string kB = "B TV2 2 DATA c 0A0B0CFF";

// Lines end at CR, LF or both. A blank line has no words and is dropped like one with five or
// seven, so the extra breaks in "\r\r\n" or "\n\r" do no harm. Tab, NUL and the other control
// bytes used here separate words as a space does, except Ctrl-Z (1A), which ends the file but
// still completes the word and line before it. Literals such as "\x0b" "1" are split because a hex
// escape would otherwise swallow the digit after it.
std::vector<ReaderCase> ReaderCases() {
  // Exactly the longest word the reader accepts. One more "F" makes it skip that line whole, not
  // cut the word, and carry on with the next line.
  const std::string bigWord(RegistryLineReader::kMaxWord, 'F');
  return {
      {"CrLf", kA + "\r\n" + kB + "\r\n", {kA, kB}},
      {"LoneCr", kA + "\r" + kB + "\r", {kA, kB}},
      {"TabsAndRunsOfSpaces", "  A\tTV1   1 \t CODE  None\t\t01*  \r\n", {kA}},
      {"OtherControlBytesSeparate", "A\x01TV1\x0b" "1\x0c" "CODE\x1fNone"s + '\0' + "01*\r", {kA}},
      {"LoneLf", kA + "\n" + kB + "\n", {kA, kB}},
      {"CrLfCountsOnce", kA + "\r\n\r\n" + kB + "\r\n", {kA, kB}},
      {"MixedLineEnds", kA + "\n" + kB + "\r\r\n" + kA + "\n\r" + kB, {kA, kB, kA, kB}},
      {"LfAfterSpaceAfterCr", kA + "\r \n" + kB, {kA, kB}},
      {"FiveAndSevenWordsSkipped",
       "A TV1 1 CODE None\r\n" + kA + "\r\nA TV1 1 CODE None 01* x\r\n" + kB + "\r\n", {kA, kB}},
      {"KindNotTestedHere", "A TV1 1 data None 01*\r\n", {"A TV1 1 data None 01*"}},
      {"ShiftJisBytesAreWordBytes", "\x83\x5c\x83\x6a\x81\x5b TV1 1 CODE \x93\x64\x8c\xb9 01*\r\n",
       {"\x83\x5c\x83\x6a\x81\x5b TV1 1 CODE \x93\x64\x8c\xb9 01*"}},
      {"HighBytes", "\xff\xfe TV1 1 CODE \x80 01*\r", {"\xff\xfe TV1 1 CODE \x80 01*"}},
      {"CtrlZEndsTheFile", kA + "\r\n" + kB + "\x1a" + "C TV1 3 CODE None 03*\r\n", {kA, kB}},
      {"CtrlZInsideAWord", kA + "\r\nB TV2 2 DATA c 0A\x1a" "0B\r\n", {kA, "B TV2 2 DATA c 0A"}},
      {"CtrlZAtStart", "\x1a" + kA + "\r\n", {}},
      {"LastLineWithoutBreak", kA + "\r\n" + kB, {kA, kB}},
      {"EmptyFile", "", {}},
      {"OnlyBreaks", "\r\n\r\r\n\n \t\r", {}},
      {"LongestWordLoads", "M TV1 1 DATA c " + bigWord + "\r\n", {"M TV1 1 DATA c " + bigWord}},
      {"OverlongWordSkipsItsLine", "M TV1 1 DATA c " + bigWord + "F\r\n" + kA + "\r\n", {kA}},
      {"OverlongFirstWord", bigWord + "F TV1 1 CODE None 01*\r\n" + kA, {kA}},
      {"LineOfMegabytes", "M TV1 1 DATA c " + Repeat("0123456789ABCDEF", 300000) + "\r\n" + kA,
       {kA}},
      {"TenThousandWords", Repeat("w ", 10000) + "\r\n" + kA + "\r\n", {kA}},
      {"TenThousandWordsNoBreak", kA + "\r\n" + Repeat("w ", 10000), {kA}},
  };
}

// Both tests below run over the same cases, so a new row is checked whole and in pieces.
class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, YieldsTheSixWordLines) {
  const ReaderCase& c = GetParam();
  EXPECT_EQ(Read(c.bytes), c.lines);
}

// A word, a CR LF or a Ctrl-Z split between two pieces reads the same.
TEST_P(ReaderTest, PiecesReadLikeTheWhole) {
  const ReaderCase& c = GetParam();
  // Pieces of one byte put a boundary inside each CR LF and each longer word; the larger, uneven
  // sizes move the boundaries to other places in the long lines.
  for (std::size_t chunk : {1, 2, 3, 7, 64, 4093})
    EXPECT_EQ(Read(c.bytes, chunk), c.lines) << "pieces of " << chunk;
}

INSTANTIATE_TEST_SUITE_P(Grammar, ReaderTest, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryReader, StopsTakingBytesAfterCtrlZ) {
  int lines = 0;
  RegistryLineReader reader([&](const RegistryWords&) { ++lines; });
  EXPECT_TRUE(reader.Feed(kA + "\r\n"));
  // The "x" before the Ctrl-Z is a line of one word and is dropped, and the good line after it is
  // never read.
  EXPECT_FALSE(reader.Feed("x\x1a" + kA + "\r\n"));
  // The end is remembered: a later piece is refused too, even though it holds no Ctrl-Z itself.
  EXPECT_FALSE(reader.Feed(kA + "\r\n"));
  reader.Finish();
  EXPECT_EQ(lines, 1);
}

TEST(RegistryReader, BinaryJunkYieldsOnlyWellFormedLines) {
  std::string junk;
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after short periods.
    junk.push_back(static_cast<char>(state >> 16));
  }
  for (const RegistryWords& w : test::RegistryLinesOf(junk))
    for (const std::string& word : w) {
      ASSERT_FALSE(word.empty());
      // Without the cast, bytes from 80 up would be negative where `char` is signed and would fail
      // the test, although they are valid parts of a word.
      for (char c : word) ASSERT_GT(static_cast<unsigned char>(c), 32);
    }
}

// ---- Writer -------------------------------------------------------------------

TEST(RegistryWriter, WritesCrLfLinesWithSignalTexts) {
  SignalTable signals;
  // Fills slot 0 so that the signal under test lands in slot 1, and the writer has to look up the
  // number at the end of the DATA line to find it.
  signals.Store("AAAA");
  int slot = signals.Store("0A0B0CFF");
  ASSERT_EQ(slot, 1);
  // In memory a DATA line ends in a slot number; in the file the signal's text stands there. The
  // last line, a CODE line, has seven words because of its "12 3" and is written unchanged.
  std::vector<std::string> lines = {"A TV1 1 CODE None 01*", "B TV2 2 DATA c 1",
                                    "C TV2 3 CODE None 12 3"};
  EXPECT_EQ(BuildRegistryFile(lines, signals),
            "A TV1 1 CODE None 01*\r\nB TV2 2 DATA c 0A0B0CFF\r\nC TV2 3 CODE None 12 3\r\n");
  // The table still holds two signals here, but a signal is written only through a line that names
  // its slot.
  EXPECT_EQ(BuildRegistryFile({}, signals), "");
}

TEST(RegistryWriter, DataLineWithoutSlotNumberIsAConversionError) {
  SignalTable signals;
  // The word "x" can't be read as a slot number, so the writer throws and returns no partial file.
  EXPECT_THROW(BuildRegistryFile({"B TV2 2 DATA c x"}, signals), EConvertError);
}

TEST(RegistryWriter, WhatItWritesReadsBack) {
  SignalTable signals;
  // The first signal stored gets slot 0, the number at the end of the DATA line below.
  const std::string longSignal = Repeat("0A", 550);  // 1,100 characters
  signals.Store(longSignal);
  // The second byte of the first Shift_JIS character is 5C, a backslash in ASCII; it has to come
  // back untouched.
  std::vector<std::string> lines = {"\x83\x5c\x83\x6a\x81\x5b TV1 1 CODE None 01*",
                                    "\x83\x5c\x83\x6a\x81\x5b USER 3 DATA \x93\x64\x8c\xb9 0"};
  std::vector<std::string> back = Lines(test::RegistryLinesOf(BuildRegistryFile(lines, signals)));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], lines[0]);
  EXPECT_EQ(back[1], "\x83\x5c\x83\x6a\x81\x5b USER 3 DATA \x93\x64\x8c\xb9 " + longSignal);
}

// ---- Signal data table --------------------------------------------------------

TEST(SignalTable, ReusesTheLowestFreeSlotAndRefusesWhenFull) {
  SignalTable t;
  // Stops at the first wrong slot, since the steps below rely on a full table with each text in
  // its own slot.
  for (int i = 0; i < SignalTable::kSlots; ++i) ASSERT_EQ(t.Store("S" + std::to_string(i)), i);
  EXPECT_EQ(t.Store("X"), -1);
  EXPECT_EQ(t.Append("X"), -1);
  // Slot 7 is freed before 3, so a table that reused slots in the order they were freed would hand
  // out 7 first.
  t.Free(7);
  t.Free(3);
  EXPECT_FALSE(t.InUse(3));
  EXPECT_EQ(t.Text(3), "");
  // Freed slots still count: the number covers the slots handed out so far, not those in use, and
  // the other slots keep their numbers.
  EXPECT_EQ(t.SlotCount(), 300);
  EXPECT_EQ(t.Store("new3"), 3);
  EXPECT_EQ(t.Store("new7"), 7);
  EXPECT_EQ(t.Text(7), "new7");
  EXPECT_EQ(t.Store("X"), -1);
  // Unlike freeing slot by slot, this takes the count back to 0, so numbering starts afresh.
  t.Clear();
  EXPECT_EQ(t.SlotCount(), 0);
  EXPECT_FALSE(t.InUse(0));
  EXPECT_EQ(t.Store("again"), 0);
}

TEST(SignalTable, OutOfRangeSlotsAreEmpty) {
  SignalTable t;
  t.Store("A");
  // With one signal stored, 1 is the first slot not handed out yet, 299 the last a full table has,
  // and 300 the first beyond it.
  for (int slot : {-1, 1, 299, 300, 100000}) {
    EXPECT_FALSE(t.InUse(slot));
    EXPECT_EQ(t.Text(slot), "");
    t.Free(slot);  // nothing happens
  }
  // Freeing the slots above must leave the one real signal alone.
  EXPECT_EQ(t.Text(0), "A");
}

}  // namespace
}  // namespace zecon
