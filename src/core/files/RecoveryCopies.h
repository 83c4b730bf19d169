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
#include <vector>

namespace zecon {

enum class TRecoveryKind {
  Rewrite,  // the old content of a file being rewritten in place
  Unsaved,  // changes that were not saved when the program had to end
};

// The folder of the copies: $XDG_STATE_HOME/zecon/recovery (an absolute
// $XDG_STATE_HOME only), else ~/.local/state/zecon/recovery. Created, private
// to the user (0700), when missing; a folder that is not the user's own, or a
// symbolic link, is refused (EInOutError).
std::string RecoveryFolder();

// One copy in the state folder, held while this object lives: a later start
// that lists the copies passes over one that a running program holds. The
// copy stays on disk when the object ends, unless it was dropped.
class RecoveryCopy {
 public:
  // Writes the copy (synced to disk) of `bytes`, which belong to `fileName`.
  // Throws EInOutError when it cannot be written.
  static RecoveryCopy Keep(TRecoveryKind kind, const std::string& fileName, std::string_view bytes);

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
// that are not well-formed copies are passed over. Empty when there is no
// folder.
std::vector<TRecoveryEntry> PendingRecoveryCopies();

// The kept content of a copy. Throws EInOutError when it cannot be read.
std::string RecoveryCopyContents(const TRecoveryEntry& entry);

// Removes a copy once it was restored or declined.
void DropRecoveryCopy(const TRecoveryEntry& entry);

}  // namespace zecon
