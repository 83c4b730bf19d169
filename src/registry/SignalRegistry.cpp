#include "registry/SignalRegistry.h"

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

}  // namespace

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

void TZeControll::AddMaker(const std::string& maker, const std::string& category) {
  if (!ListHolds(MakerBox, maker)) MakerBox.Add(maker);
  TComboBox* list = nullptr;
  if (category == "TV1" || category == "TV2") list = &ComboTv;
  else if (category == "VTR1" || category == "VTR2") list = &ComboVtr;
  else if (category == "USER") list = &ComboExt;
  else return;
  if (!ListHolds(*list, maker)) list->Add(maker);
}

int TZeControll::StoreSignalText(const std::string& signalText) {
  int slot = Signals.Store(signalText);
  if (slot < 0)
    Plat.MessageBox(Sjis("最大登録数をオーバーしています"), Sjis("エラー"), TMsgButtons::Ok);
  return slot;
}

void TZeControll::SetUserCaptions() {
  TButton* buttons[] = {&Ext1, &Ext2, &Ext3, &Ext4, &Ext5, &Ext6};
  for (TButton* b : buttons) b->SetCaption({});
  std::array<std::string_view, 6> words;
  for (const std::string& line : ListBox.Items()) {
    if (!SixWords(line, words)) return;
    if (words[0] != ComboExt.Text() || words[1] != "USER") continue;
    int n = StrToInt(std::string(words[2]));
    if (n >= 1 && n <= 6 && buttons[n - 1]->Caption().empty())
      buttons[n - 1]->SetCaption(std::string(words[4]));
  }
}

void TZeControll::UserChange() { SetUserCaptions(); }

void TZeControll::RefreshTotal() { Total.SetCaption(DecimalText(ListBox.Count()) + Sjis("件")); }

}  // namespace zecon
