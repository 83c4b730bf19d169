#include "device/CodeComment.h"

#include "app/TZeControll.h"
#include "device/InfoReply.h"

namespace zecon {

std::optional<std::string> CodeCommentPattern(std::string_view codeKey) {
  if (codeKey.size() < 5) return std::nullopt;
  std::string_view kind = codeKey.substr(2, 3);
  std::string pattern = " " + std::string(codeKey.substr(0, 2));
  if (kind == "ROM") return pattern + "*";
  if (kind == "RAM") return pattern + "#";
  return std::nullopt;
}

std::string RegistryCodeComment(const std::vector<std::string>& lines, std::string_view codeKey) {
  std::optional<std::string> pattern = CodeCommentPattern(codeKey);
  if (!pattern) return {};
  for (const std::string& line : lines) {
    std::size_t at = line.find(*pattern);
    if (at == std::string::npos) continue;
    // The word that ends just before the pattern's space.
    std::size_t start = 0;
    if (at > 0) {
      std::size_t space = line.rfind(' ', at - 1);
      if (space != std::string::npos) start = space + 1;
    }
    std::string word = line.substr(start, at - start);
    if (word.find("None") != std::string::npos) continue;
    return PickWords(line.c_str(), 0, 2) + " " + word;
  }
  return {};
}

std::string TZeControll::ShowCodeComment(const std::string& codeKey) {
  if (!CodeCommentPattern(codeKey)) return {};
  std::string comment = RegistryCodeComment(ListBox.Items(), codeKey);
  // The second source joins here: the comment set for the code in section
  // "Comment" of the settings file, asked first or second as FirstComment says.
  WriteStatus(comment);
  return comment;
}

}  // namespace zecon
