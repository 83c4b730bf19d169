// Writing a whole file so that a failure never destroys what was there, and
// the text of a file input/output error.
#pragma once

#include <string>
#include <string_view>

namespace zecon {

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target, so that a failed save leaves the old file as it was. An
// existing file keeps its permissions, and one that may not be written is
// refused; a symbolic link keeps pointing at the file it names, which is
// replaced. Throws EInOutError on any failure, the temporary file then removed.
void ReplaceFileContents(const std::string& fileName, std::string_view bytes);

// The EInOutError text: "ファイル入出力エラー: <what> (<file name>[: <reason>])".
std::string InOutErrorText(const std::string& what, const std::string& fileName,
                           int errorNumber = 0);

}  // namespace zecon
