// ReadRegistry and WriteRegistry: the registry file in and out of the form.
#include <cerrno>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "app/TZeControll.h"
#include "controls/WholeFile.h"
#include "registry/RegistryFile.h"
#include "registry/SignalRegistry.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {
namespace {

std::string FoldAsciiCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The makers a load adds to one maker list, found through an index of the
// names it holds (compared as AddMaker compares, ignoring ASCII case) and
// put into the list in one go, where it sorts them once: a file of thousands
// of makers loads in linear time.
class NewMakers {
 public:
  explicit NewMakers(TItemList& list) : list_(list) {
    for (const std::string& item : list.Items()) known_.insert(FoldAsciiCase(item));
  }
  void Add(const std::string& maker) {
    if (known_.insert(FoldAsciiCase(maker)).second) added_.push_back(maker);
  }
  // Stable sort: the same list as adding the makers one by one in file order.
  void Commit() {
    if (added_.empty()) return;
    std::vector<std::string> items = list_.Items();
    items.insert(items.end(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    list_.SetItems(std::move(items));
  }

 private:
  TItemList& list_;
  std::unordered_set<std::string> known_;
  std::vector<std::string> added_;
};

}  // namespace

void TZeControll::ReadRegistry(const std::string& fileName) {
  ClearRegistry();
  if (NamesNoFile(fileName) || fileName.find('\0') != std::string::npos)
    throw EInOutError(InOutErrorText(Sjis("ファイルを開けません"), fileName, ENOENT));
  // Read whole before any line is taken: a device, a pipe or a file larger
  // than any registry is refused here (EFileReadError).
  const std::string bytes = ReadWholeFile(fileName, kRegistryFileLimit);

  // The lines and makers are collected and given to the sorted lists at the
  // end, sorted once; also when the load fails, so that what was read stays.
  std::vector<std::string> lines;
  NewMakers makers(MakerBox), tvMakers(ComboTv), vtrMakers(ComboVtr), userMakers(ComboExt);
  auto commit = [&] {
    ListBox.SetItems(std::move(lines));
    for (NewMakers* list : {&makers, &tvMakers, &vtrMakers, &userMakers}) list->Commit();
  };

  RegistryLineReader reader([&](const RegistryWords& w) {
    // Before the kind is looked at: a line skipped below still lists its maker.
    if (w[2] != "99") {
      const std::string maker = Cut(w[0]);
      makers.Add(maker);
      const std::string category = Cut(w[1]);
      if (TComboBox* list = MakerListOf(category)) {
        (list == &ComboTv ? tvMakers : list == &ComboVtr ? vtrMakers : userMakers).Add(maker);
      }
    }
    bool tableFull = false;
    std::optional<std::string> entry = LoadedEntryLine(w, Signals, tableFull);
    if (tableFull) {
      Plat.MessageBox(Sjis("登録数オーバーしています"), Sjis("エラー"), TMsgButtons::Ok);
      return;
    }
    if (entry) lines.push_back(std::move(*entry));
  });

  try {
    reader.Feed(bytes);
    reader.Finish();
  } catch (...) {
    commit();
    throw;
  }
  commit();

  RefreshTotal();
  SetUserCaptions();
}

void TZeControll::WriteRegistry(const std::string& fileName) {
  // A name beginning with "*" is the pattern of the dialogs, not a file.
  if (!fileName.empty() && NamesNoFile(fileName))
    throw EInOutError(InOutErrorText(Sjis("ワイルドカードを含む名前には保存できません"), fileName));
  ReplaceFileContents(fileName, BuildRegistryFile(ListBox.Items(), Signals));
}

}  // namespace zecon
