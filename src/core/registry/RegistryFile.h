// SPDX-License-Identifier: GPL-3.0-or-later
// The registry file format: the pure line reader (bytes in, six-word lines
// out) and the writer (entry lines and signal texts in, file bytes out). Not
// responsible for opening files or for what the words mean.
#pragma once

#include "core/files/SafeFile.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

class SignalTable;

// The six words of one loadable line.
using RegistryWords = std::array<std::string, 6>;

// Splits registry file bytes into lines of words, by the loose grammar of
// the format:
// - a word is a run of bytes 33 to 255; bytes 0 to 32 separate words;
// - CR (13) ends a line, and so does LF (10), except right after a CR: CR LF,
//   a lone CR and a lone LF (a file saved by a Unix editor) each end one line;
//   tab and the other control bytes only separate;
// - the file ends after its last byte or at the first Ctrl-Z (26);
// - only lines of exactly six words are handed over, the others are skipped;
// - a last line without a line break is handed over whole.
// What it keeps is bounded: at most six words per line are stored (further
// words are only counted), and a line with a word longer than kMaxWord bytes
// is skipped, so no input makes it use more than about 6 * kMaxWord bytes.
class RegistryLineReader {
 public:
  // Long enough for any signal text, which WriteRegistry writes as one word;
  // also the most a slot of the signal data table holds.
  static constexpr std::size_t kMaxWord = 65535;

  using LineHandler = std::function<void(const RegistryWords&)>;
  explicit RegistryLineReader(LineHandler onLine);

  // Takes the next bytes of the file, in order, in pieces of any size. False
  // once the end of the file (Ctrl-Z) was reached; later bytes are ignored.
  bool Feed(std::string_view bytes);
  // No more bytes: hands over a last line that had no line break.
  void Finish();

 private:
  void EndWord();
  void EndLine();

  LineHandler onLine_;
  RegistryWords words_;
  std::size_t wordCount_ = 0;  // words of the line so far, stored or not
  bool inWord_ = false;
  bool tooLong_ = false;       // a word of this line passed kMaxWord
  bool afterCr_ = false;       // the last byte taken was a CR
  bool ended_ = false;         // Ctrl-Z seen
};

// The entry line a loaded line becomes: the five words and a CODE line's code
// cut as the old short strings were, a DATA line's signal stored in a new slot
// of `signals` and named by its number. nullopt for a line that is skipped (a
// kind that is neither CODE nor DATA, or five words that fill 255 bytes) and
// for a DATA line when the table is full; `tableFull` then says so.
std::optional<std::string> LoadedEntryLine(const RegistryWords& words, SignalTable& signals, bool& tableFull);

// The file bytes for the entry lines, in order, each ended by CR LF: a DATA
// line (word 4) as words 1 to 5, each followed by a space, then the signal
// text of the slot named by word 6; any other line unchanged. A DATA line
// whose word 6 is not a number throws EConvertError.
std::string BuildRegistryFile(const std::vector<std::string>& lines, const SignalTable& signals);

// The longest file name the program remembers as its current registry file.
inline constexpr std::size_t kFileNameLimit = 79;

// True when the name means "no file": empty, or beginning with "*" (the
// pattern "*.txt" that stands for no file yet). Any other name is a file,
// "?" and "*" inside it included.
bool NamesNoFile(std::string_view fileName);


}  // namespace zecon
