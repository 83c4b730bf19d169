// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole file so that a failure never destroys what was there, and
// the text of a file input/output error.
#pragma once

#include <string>
#include <string_view>

namespace zecon {

// Writes the bytes to a new file in the target's folder and renames it over
// the target, so that a failed save leaves the old file as it was. The new
// file has no name until it is complete (O_TMPFILE) where the file system
// allows, and temporary files that killed saves left behind are removed, so a
// crash leaves nothing beside the target. An existing file keeps its
// permissions, owner and group; where the owner cannot be kept (another
// user's file in a group folder) the new file is the saver's, in the file's
// group where the saver may give it that. A file that may not be written is
// refused. A symbolic link keeps pointing at the file it names, which is
// replaced or, for a dangling link, created; but in a sticky folder that
// anyone may write to, a link that is neither the saver's nor the folder
// owner's is refused, as the kernel's protected symlinks refuse it. Only
// where no new file can be made in the folder is an existing file rewritten
// in place (old content cut only after the new one is written), its old
// content kept meanwhile as a recovery copy (RecoveryCopies.h); without that
// copy it is not rewritten. Throws EInOutError on any failure, a temporary
// file then removed.
void ReplaceFileContents(const std::string& fileName, std::string_view bytes);

// Removes the hidden copies that saves killed between naming and renaming
// them left in a folder (or in the folder of a file, through its links as a
// save follows them): those of this user that no running save holds. For the
// start of a program that writes there; never throws.
void RemoveSaveLeftovers(const std::string& folderOrFile);

// The link on the way to a file that a save refuses to follow (another
// user's, in a shared sticky folder, as ReplaceFileContents says), or ""
// where there is none: for reading a file by the same rule, one whose
// content is trusted (a password).
std::string RefusedLinkOnTheWayTo(const std::string& fileName);

// Why such a link is not followed.
inline constexpr char kOtherUsersSharedLinkText[] = "共有フォルダーにある他のユーザーのシンボリックリンクはたどりません";

// The EInOutError text: "ファイル入出力エラー: <what> (<file name>[: <reason>])".
std::string InOutErrorText(const std::string& what, const std::string& fileName,
                           int errorNumber = 0);

}  // namespace zecon
