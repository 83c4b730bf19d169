#include "registry/SignalRegistry.h"

#include <algorithm>
#include <array>

#include "app/TZeControll.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {
namespace {

bool ListHolds(const TItemList& list, const std::string& maker) {
  for (const std::string& item : list.Items())
    if (EqualsIgnoringAsciiCase(item, maker)) return true;
  return false;
}

// The words of an entry line when it splits at its spaces into exactly six
// (each space ends a word); false for any other count. No allocation: this
// runs over every line after each registration.
bool SixWords(std::string_view line, std::array<std::string_view, 6>& words) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    std::size_t space = line.find(' ', start);
    if (space == std::string_view::npos) return false;
    words[i] = line.substr(start, space - start);
    start = space + 1;
  }
  words[5] = line.substr(start);
  return words[5].find(' ') == std::string_view::npos;
}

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

void TZeControll::ClearRegistry() {
  Signals.Clear();
  ListBox.Clear();
  ComboTv.Clear();
  ComboVtr.Clear();
  ComboExt.Clear();
  MakerBox.Clear();
}

TComboBox* TZeControll::MakerListOf(const std::string& category) {
  if (category == "TV1" || category == "TV2") return &ComboTv;
  if (category == "VTR1" || category == "VTR2") return &ComboVtr;
  if (category == "USER") return &ComboExt;
  return nullptr;
}

void TZeControll::AddMaker(const std::string& maker, const std::string& category) {
  if (!ListHolds(MakerBox, maker)) MakerBox.Add(maker);
  TComboBox* list = MakerListOf(category);
  if (list && !ListHolds(*list, maker)) list->Add(maker);
}

int TZeControll::StoreSignalText(const std::string& signalText) {
  int slot = Signals.Store(signalText);
  if (slot < 0)
    Plat.MessageBox(Sjis("最大登録数をオーバーしています"), Sjis("エラー"), TMsgButtons::Ok);
  return slot;
}

void FillUserCaptions(const std::vector<std::string>& lines, std::string_view userMaker,
                      std::array<std::string, 6>& captions) {
  std::array<std::string_view, 6> words;
  for (const std::string& line : lines) {
    if (!SixWords(line, words)) break;
    if (words[0] != userMaker || words[1] != "USER") continue;
    int n = StrToInt(std::string(words[2]));
    if (n >= 1 && n <= 6 && captions[n - 1].empty()) captions[n - 1] = words[4];
  }
}

void TZeControll::SetUserCaptions() {
  TButton* buttons[] = {&Ext1, &Ext2, &Ext3, &Ext4, &Ext5, &Ext6};
  std::array<std::string, 6> captions;
  auto show = [&] {
    for (int i = 0; i < 6; ++i) buttons[i]->SetCaption(captions[i]);
  };
  try {
    FillUserCaptions(ListBox.Items(), ComboExt.Text(), captions);
  } catch (...) {
    // The captions found before the line at fault are shown, as the pass left them.
    show();
    throw;
  }
  show();
}

void TZeControll::UserChange() { SetUserCaptions(); }

void TZeControll::RefreshTotal() { Total.SetCaption(DecimalText(ListBox.Count()) + Sjis("件")); }

}  // namespace zecon
