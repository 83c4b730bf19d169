// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of a file's content kept in the user's state folder for as long as
// they may be needed, so that work is not lost where no save can finish: the
// old content of a file while it is rewritten in place, or a changed registry
// when the program is told to end without being able to ask. A later start
// lists the copies that no running program holds and offers them back. Not
// responsible for asking the user: the front ends do.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files/Errors.h"

namespace zecon {

enum class TRecoveryKind {
  Rewrite,  // the old content of a file being rewritten in place
  Unsaved,  // changes that were not saved when the program had to end
};

// Why a copy could not be kept or its folder made: what() is the window's
// text; the file or folder concerned and the system's error are kept for a
// message that names the cause within another one.
class ERecoveryCopyError : public EInOutError {
 public:
  explicit ERecoveryCopyError(const TInOutParts& parts) : EInOutError(parts), Path(parts.File), Error(parts.Error) {}
  std::string Path;
  int Error;  // errno, or 0 where the text alone says why
};

// The program's state folder: $XDG_STATE_HOME/zecon (an absolute
// $XDG_STATE_HOME only), else ~/.local/state/zecon, made and checked as
// RecoveryFolder says; the folder of the copies and of the phone page's
// access token.
std::string StateFolder();

// The folder of the copies: $XDG_STATE_HOME/zecon/recovery (an absolute
// $XDG_STATE_HOME only), else ~/.local/state/zecon/recovery. Missing folders
// on the way are created private to the user (0700). $XDG_STATE_HOME,
// ~/.local/state and ~/.local may be symbolic links of the user's own (to
// keep the state on another disk); another user's link there is refused, as
// is a zecon or recovery folder that is a link or not the user's own
// (ERecoveryCopyError).
std::string RecoveryFolder();

// One copy in the state folder, held while this object lives: a later start
// that lists the copies passes over one that a running program holds. The
// copy stays on disk when the object ends, unless it was dropped.
// A copy is written under a temporary name and takes its own name only when
// whole and on disk, so that a copy under its own name is always complete; a
// killed program leaves at most a temporary one, which the next start
// removes (RemoveUnfinishedRecoveryCopies).
class RecoveryCopy {
 public:
  // Writes the copy (synced to disk) of `bytes`, which belong to `fileName`.
  // Throws ERecoveryCopyError when it cannot be written.
  static RecoveryCopy Keep(TRecoveryKind kind, const std::string& fileName, std::string_view bytes);
  // The old content of `fileName` before it is rewritten in place with
  // `newBytes`: the copy records what the new content is, so that a copy
  // left by a rewrite that finished (killed before the copy went) is not
  // offered.
  static RecoveryCopy KeepBeforeRewrite(const std::string& fileName, std::string_view oldBytes,
                                        std::string_view newBytes);

  RecoveryCopy(RecoveryCopy&& other) noexcept;
  RecoveryCopy& operator=(RecoveryCopy&& other) noexcept;
  RecoveryCopy(const RecoveryCopy&) = delete;
  RecoveryCopy& operator=(const RecoveryCopy&) = delete;
  ~RecoveryCopy();

  // Removes the copy: what it kept is safe elsewhere now.
  void Drop();
  const std::string& Path() const { return path_; }

 private:
  RecoveryCopy(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};

// A copy found in the state folder.
struct TRecoveryEntry {
  std::string CopyPath;
  TRecoveryKind Kind = TRecoveryKind::Unsaved;
  std::string FileName;  // the file the content belongs to, as it was named (may be empty)
  std::time_t Time = 0;  // when it was kept
};

// The copies that no running program holds, oldest first. Files of the folder
// that are not well-formed copies are passed over. The copy of a rewrite
// whose file now holds its new content, or still its old one, has nothing to
// put back and is removed instead. Empty when there is no folder.
std::vector<TRecoveryEntry> PendingRecoveryCopies();

// Removes the copies that a killed program left half-written under their
// temporary names (none that a running program holds), and tells what they
// were: their kind, and their file and time where the header was written.
// For the start of the window, which says what was lost; never throws.
std::vector<TRecoveryEntry> RemoveUnfinishedRecoveryCopies();

// The kept content of a copy. Throws EInOutError when it cannot be read.
std::string RecoveryCopyContents(const TRecoveryEntry& entry);

// Removes a copy once it was restored or declined.
void DropRecoveryCopy(const TRecoveryEntry& entry);

}  // namespace zecon
