// SPDX-License-Identifier: GPL-3.0-or-later
// The signal registry without a form: the entry line and its words, the
// button key, the order of the lines, and the limits every front end applies
// when it makes an entry (the maker and comment bytes, the buttons each panel
// has). The form's registry handlers are in RegistryHandlers.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

// The USER panel's buttons, Ext1 to Ext6.
inline constexpr int kUserButtons = 6;

// The comment word of an entry made without a comment.
inline constexpr std::string_view kNoComment = "None";

// The text with every space (byte 32) replaced by "_"; all other bytes, those
// of double-byte characters included, unchanged.
std::string SpacesToUnderscores(std::string_view text);

// The button key: maker, category and number, each followed by one space. The
// trailing space keeps button 1 from matching the lines of buttons 10 to 15.
std::string ButtonKey(std::string_view maker, std::string_view category, int number);

// The order of the registry's lines: byte order (strcmp), so that the lines of
// one button key stand together and CODE before DATA; but lines whose first
// five words are equal go by their sixth word as a number (slot 9 before slot
// 10), so that a button's DATA entries keep their order when a save and a
// reload number their slots anew. Sixth words that are not numbers come after
// the numbers, in byte order.
bool RegistryLineLess(const std::string& a, const std::string& b);

// The captions of the user buttons Ext1 to Ext6 for the user maker, into
// `captions` (empty at the start): each the comment (word 5) of the first USER
// line of the maker and the button's number, left empty when there is none.
// `lines` are in the registry's sorted order, so the maker's USER lines stand
// together. One of them that is not six words ends the search; one whose
// number is no number throws EConvertError, with the captions of the lines
// before it filled in, as the window has always done; with
// `passOverUnnumbered` such a line (a hand-made one, which names no button)
// is passed over instead, as every other front end treats it.
void FillUserCaptions(const std::vector<std::string>& lines, std::string_view userMaker,
                      std::array<std::string, kUserButtons>& captions, bool passOverUnnumbered = false);

// Word 4 of an entry line: the kind.
inline constexpr std::string_view kCode = "CODE";
inline constexpr std::string_view kData = "DATA";

// The words of an entry line, taken by position: the line split at every space
// (two spaces in a row give an empty word). A code typed with a space makes a
// line of seven words; its kind is still word 4 and its payload word 6, so a
// maker or comment that holds the letters CODE or DATA changes nothing. Views
// into the line, which must outlive this.
class EntryLine {
 public:
  explicit EntryLine(std::string_view line);

  std::string_view Maker() const { return words_[0]; }
  std::string_view Category() const { return words_[1]; }
  std::string_view Number() const { return words_[2]; }
  std::string_view Kind() const { return words_[3]; }
  std::string_view Comment() const { return words_[4]; }
  std::string_view Payload() const { return words_[5]; }
  // Maker, category and number each followed by a space, as ButtonKey builds
  // it; empty for a line of fewer than four words.
  std::string_view Key() const { return key_; }

  bool IsCode() const { return Kind() == kCode; }
  bool IsData() const { return Kind() == kData; }
  // Exactly six words: a line the registry file reads back.
  bool HasSixWords() const { return wordCount_ == 6; }
  // At least six words: there is a word 6, even if empty.
  bool HasPayload() const { return wordCount_ >= 6; }
  // The slot number of a DATA line's payload; a payload that is not a number
  // throws EConvertError, as the run-time library's conversion did.
  int Slot() const;

 private:
  std::array<std::string_view, 6> words_{};
  std::string_view key_;
  std::size_t wordCount_ = 0;
};

// What a maker and a comment may hold, in CP932 bytes: the text limit of the
// maker boxes and of the comment edit. A line from a hand-made file may hold
// longer ones; a new entry may not.
inline constexpr std::size_t kEntryMakerLimit = 10;
inline constexpr std::size_t kEntryCommentLimit = 10;

// A category of the remote panel and the buttons it has, numbered from 1 as
// the operation page numbers them.
struct TCategory {
  std::string_view Name;
  int Buttons;
};
inline constexpr TCategory kCategories[] = {
    {"TV1", 15},  // the channel pad while it addresses the TV
    {"TV2", 4},   // power, volume up, volume down, mute
    {"VTR1", 15}, // the channel pad while it addresses the VTR
    {"VTR2", 7},  // power and the six transport keys
    {"USER", kUserButtons},  // Ext1 to Ext6
};
// The save-only USER entries belong to no button; they carry this number.
inline constexpr int kSaveOnlyNumber = 99;

// The number word of an entry line as a button number: one or two ASCII
// digits, as every line the program makes has it (buttons up to 15, the
// save-only number). nullopt for anything else: a hand-made line's word,
// which names no button.
std::optional<int> ButtonNumber(std::string_view word);

// The category of that name; nullopt for a name that is none of the five.
std::optional<TCategory> CategoryNamed(std::string_view name);
// True when a press can reach the button: 1 to the category's count.
bool PanelHasButton(std::string_view category, int number);
// True for the number of a new entry: a button of the panel, or the
// save-only number of a USER entry.
bool IsRegistrableButton(std::string_view category, int number);

// The message of a full signal data table when an entry is made (the load of
// a file has a text of its own).
const std::string& TableFullMessage();  // "最大登録数をオーバーしています"

}  // namespace zecon
