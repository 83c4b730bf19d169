// ReadRegistry and WriteRegistry: the registry file in and out of the form.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/TZeControll.h"
#include "registry/RegistryFile.h"
#include "registry/SignalRegistry.h"
#include "text/ByteText.h"
#include "text/Cp932.h"

namespace zecon {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

void TZeControll::ReadRegistry(const std::string& fileName) {
  ClearRegistry();
  if (fileName.empty() || HasWildcard(fileName) || fileName.find('\0') != std::string::npos)
    throw EInOutError(InOutErrorText(Sjis("ファイルを開けません"), fileName, ENOENT));
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) throw EInOutError(InOutErrorText(Sjis("ファイルを開けません"), fileName, errno));

  RegistryLineReader reader([this](const RegistryWords& w) {
    // Built as the old short strings were: everything past 255 bytes is cut.
    std::string line = w[0] + " " + w[1] + " " + w[2] + " ";
    // Before the kind is looked at: a line skipped below still lists its maker.
    if (w[2] != "99") AddMaker(Cut(w[0]), Cut(w[1]));
    line += w[3] + " " + w[4] + " ";
    if (w[3] == kCode) {
      ListBox.Add(Cut(line + w[5]));
    } else if (w[3] == kData) {
      if (Signals.SlotCount() >= SignalTable::kSlots) {
        Plat.MessageBox(Sjis("登録数オーバーしています"), Sjis("エラー"), TMsgButtons::Ok);
        return;
      }
      // Cutting a DATA line could leave it naming another entry's slot (or
      // none), so a line too long for its slot number is skipped instead.
      std::string slot = DecimalText(Signals.SlotCount());
      if (line.size() + slot.size() > kTextLimit) return;
      Signals.Append(w[5]);
      ListBox.Add(line + slot);
    }
  });

  std::vector<char> buffer(kReadChunk);
  for (;;) {
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (n > 0 && !reader.Feed({buffer.data(), n})) break;
    if (n < buffer.size()) {
      if (std::ferror(file.get()))
        throw EInOutError(InOutErrorText(Sjis("ファイルを読み込めません"), fileName, errno));
      break;
    }
  }
  reader.Finish();
  file.reset();

  RefreshTotal();
  SetUserCaptions();
}

void TZeControll::WriteRegistry(const std::string& fileName) {
  if (HasWildcard(fileName))
    throw EInOutError(InOutErrorText(Sjis("ワイルドカードを含む名前には保存できません"), fileName));
  ReplaceFileContents(fileName, BuildRegistryFile(ListBox.Items(), Signals));
}

}  // namespace zecon
