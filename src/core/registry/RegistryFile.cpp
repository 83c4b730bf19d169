// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/registry/RegistryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/files/Errors.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;

bool IsWordByte(char c) { return static_cast<unsigned char>(c) > 32; }

}  // namespace

// ---- Reader ------------------------------------------------------------------

RegistryLineReader::RegistryLineReader(LineHandler onLine) : onLine_(std::move(onLine)) {}

bool RegistryLineReader::Feed(std::string_view bytes) {
  if (ended_) return false;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    if (IsWordByte(bytes[i])) {
      std::size_t end = i + 1;
      while (end < n && IsWordByte(bytes[end])) ++end;
      if (!inWord_) {
        inWord_ = true;
        ++wordCount_;
        if (wordCount_ <= words_.size()) words_[wordCount_ - 1].clear();
      }
      // Words after the sixth are counted, not kept: the line is skipped anyway.
      if (wordCount_ <= words_.size() && !tooLong_) {
        std::string& word = words_[wordCount_ - 1];
        if (word.size() + (end - i) > kMaxWord) {
          tooLong_ = true;
          word.clear();
        } else {
          word.append(bytes.data() + i, end - i);
        }
      }
      i = end;
      afterCr_ = false;
      continue;
    }
    const auto c = static_cast<unsigned char>(bytes[i]);
    EndWord();
    if (c == kCtrlZ) {
      ended_ = true;
      return false;
    }
    if (c == kCr || (c == kLf && !afterCr_)) EndLine();
    afterCr_ = c == kCr;
    ++i;
  }
  return true;
}

void RegistryLineReader::Finish() {
  EndLine();
  ended_ = true;
}

void RegistryLineReader::EndWord() { inWord_ = false; }

void RegistryLineReader::EndLine() {
  if (wordCount_ == words_.size() && !tooLong_) onLine_(words_);
  wordCount_ = 0;
  inWord_ = false;
  tooLong_ = false;
}

// ---- Writer ------------------------------------------------------------------

std::optional<std::string> LoadedEntryLine(const RegistryWords& w, SignalTable& signals, bool& tableFull) {
  tableFull = false;
  // Built as the old short strings were: everything past 255 bytes is cut.
  std::string line = w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " ";
  // Cut within its first five words, the line would no longer be an entry
  // of six words, and would be lost at the next save and reload.
  if (line.size() >= kTextLimit) return std::nullopt;
  if (w[3] == kCode) return Cut(line + w[5]);
  if (w[3] != kData) return std::nullopt;
  if (signals.SlotCount() >= SignalTable::kSlots) {
    tableFull = true;
    return std::nullopt;
  }
  // The slot number is never cut: cut, it would name another entry's
  // slot. It is new on every load and may have more digits than the one
  // the line had when it was saved, so the line keeps it whole even where
  // that makes it a byte or two longer than 255: every line a save writes
  // reads back.
  return line + DecimalText(signals.Append(w[5]));
}

std::string BuildRegistryFile(const std::vector<std::string>& lines, const SignalTable& signals) {
  std::string out;
  std::size_t estimate = 0;
  for (const std::string& line : lines) estimate += line.size() + 2;
  for (int slot = 0; slot < signals.SlotCount(); ++slot) estimate += signals.Text(slot).size();
  out.reserve(estimate);
  for (const std::string& line : lines) {
    const EntryLine entry(line);
    if (entry.IsData()) {
      const int slot = entry.Slot();
      for (std::string_view w : {entry.Maker(), entry.Category(), entry.Number(), entry.Kind(), entry.Comment()})
        out.append(w).append(" ");
      out.append(signals.Text(slot));
    } else {
      out.append(line);
    }
    out.append("\r\n");
  }
  return out;
}

// ---- Files -------------------------------------------------------------------

bool NamesNoFile(std::string_view fileName) { return fileName.empty() || fileName.front() == '*'; }

}  // namespace zecon
