// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/registry/RegistryGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <thread>

#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

// How often a waiting writer tries again.
constexpr std::chrono::milliseconds kRetry{20};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder the save renames in: that of the file the name resolves to,
// else (no file yet, or a dangling link) that of the name itself.
std::string LockFolderOf(const std::string& fileName) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(fileName.c_str(), nullptr), &std::free);
  return FolderOf(resolved ? std::string(resolved.get()) : fileName);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

TFileStamp StampOf(const struct stat& st) {
  TFileStamp stamp;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  stamp.Modified = st.st_mtim;
  stamp.Changed = st.st_ctim;
  return stamp;
}

}  // namespace

RegistryLock::RegistryLock(const std::string& fileName, std::chrono::milliseconds wait) {
  folder_ = ::open(LockFolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) throw EInOutError(InOutErrorText(Cp932(TMessage::CannotWriteFile), fileName, errno));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(folder_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(folder_);
      folder_ = -1;
      if (error == EWOULDBLOCK)
        throw EInOutError(InOutErrorText(Sjis("ほかのプログラムが書き込み中のため保存できません"), fileName));
      throw EInOutError(InOutErrorText(Cp932(TMessage::CannotWriteFile), fileName, error));
    }
    std::this_thread::sleep_for(kRetry);
  }
}

RegistryLock::~RegistryLock() {
  // Closing the descriptor drops the lock.
  if (folder_ >= 0) ::close(folder_);
}

bool TFileStamp::operator==(const TFileStamp& other) const {
  return Device == other.Device && Inode == other.Inode && Size == other.Size &&
         SameTime(Modified, other.Modified) && SameTime(Changed, other.Changed);
}

std::optional<TFileStamp> FileStampOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}

TFileStamp FileStampOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return StampOf(st);
}

}  // namespace zecon
