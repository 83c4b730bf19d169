// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/registry/SignalRegistry.h"

#include <algorithm>

#include "core/files/Errors.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

bool IsDecimal(std::string_view word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// Decimal words by value, without converting: fewer significant digits is
// smaller, equal counts compare digit by digit.
int CompareDecimal(std::string_view a, std::string_view b) {
  auto significant = [](std::string_view w) {
    std::size_t first = w.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : w.substr(first);
  };
  a = significant(a);
  b = significant(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool RegistryLineLess(const std::string& a, const std::string& b) {
  // One pass over the common beginning, counting its spaces: fewer than five
  // there, and the first difference decides in byte order.
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0, spaces = 0, sixth = 0;
  for (; i < n && a[i] == b[i]; ++i) {
    if (a[i] == ' ' && ++spaces == 5) {
      sixth = i + 1;
      break;
    }
  }
  if (spaces < 5) {
    if (i == n) return a.size() < b.size();
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  // The first five words are equal: one group. Numbers first, by value
  // (ties by bytes, "07" before "7"), then the other words by bytes. A total
  // order, so the group stays together under byte order against every other
  // line.
  std::string_view wa = std::string_view(a).substr(sixth), wb = std::string_view(b).substr(sixth);
  const bool na = IsDecimal(wa), nb = IsDecimal(wb);
  if (na != nb) return na;
  if (na) {
    if (int c = CompareDecimal(wa, wb); c != 0) return c < 0;
  }
  return wa < wb;
}

std::string SpacesToUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

std::string ButtonKey(std::string_view maker, std::string_view category, int number) {
  std::string key;
  key.reserve(maker.size() + category.size() + 8);
  key.append(maker).append(" ").append(category).append(" ").append(DecimalText(number)).append(" ");
  return key;
}

EntryLine::EntryLine(std::string_view line) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = line.find(' ', start);
    const std::string_view word = line.substr(start, space == std::string_view::npos ? space : space - start);
    if (wordCount_ < words_.size()) words_[wordCount_] = word;
    ++wordCount_;
    if (space == std::string_view::npos) break;
    if (wordCount_ == 3) key_ = line.substr(0, space + 1);
    start = space + 1;
  }
}

int EntryLine::Slot() const { return StrToInt(std::string(Payload())); }

std::optional<TCategory> CategoryNamed(std::string_view name) {
  for (const TCategory& c : kCategories)
    if (c.Name == name) return c;
  return std::nullopt;
}

bool PanelHasButton(std::string_view category, int number) {
  const std::optional<TCategory> c = CategoryNamed(category);
  return c && number >= 1 && number <= c->Buttons;
}

bool IsRegistrableButton(std::string_view category, int number) {
  return PanelHasButton(category, number) || (category == "USER" && number == kSaveOnlyNumber);
}

const std::string& TableFullMessage() {
  static const std::string text = Sjis("最大登録数をオーバーしています");
  return text;
}

void FillUserCaptions(const std::vector<std::string>& lines, std::string_view userMaker,
                      std::array<std::string, 6>& captions) {
  // No word of a line holds a space: such a maker has no lines.
  if (userMaker.find(' ') != std::string_view::npos) return;
  // The maker's USER lines stand together in a sorted list (a run of one
  // beginning): found by binary search, so that a registration into a long
  // list looks at these lines only, not at every maker's.
  const std::string userLines = std::string(userMaker) + " USER ";
  auto line = std::lower_bound(lines.begin(), lines.end(), userLines);
  for (; line != lines.end() && StartsWith(*line, userLines); ++line) {
    const EntryLine entry(*line);
    if (!entry.HasSixWords()) return;
    const int n = StrToInt(std::string(entry.Number()));
    if (n >= 1 && n <= 6 && captions[n - 1].empty()) captions[n - 1] = entry.Comment();
  }
}

}  // namespace zecon
