// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/registry/RegistryGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

// How often a waiting writer tries again.
constexpr std::chrono::milliseconds kRetry{20};

// The lock file's name is this prefix and the registry's name.
constexpr std::string_view kLockPrefix = ".zecon-lock-";

// Tries of one take lost to a holder that removed its lock file between the
// open and the lock: each such loss means another writer made progress.
constexpr int kLostRaces = 100;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file the save renames over: the one the name resolves to, else (no
// file yet, or a dangling link) the name itself.
std::string ResolvedName(const std::string& fileName) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(fileName.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : fileName;
}

// A registry name as long as a name may be leaves no room for the prefix:
// its lock file then takes a stable hash (FNV-1a) of the name in place of
// its end, the same in every writer.
std::string LockNameOf(const std::string& registryName) {
  std::string name = std::string(kLockPrefix) + registryName;
  if (name.size() <= NAME_MAX) return name;
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : registryName) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return name.substr(0, NAME_MAX - 17) + "-" + hex;
}

// Only who may write the registry may open its lock file, so that no mere
// reader can hold it: read and write for each class of user that has write
// permission on the registry, and for the lock's owner.
mode_t LockModeOf(const struct stat& registry) {
  mode_t mode = S_IRUSR | S_IWUSR;
  if (registry.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (registry.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// Whether the owner of an existing lock file could be a writer of the
// registry. In a folder that anyone may write to, anyone may plant a file
// by the lock's name and hold it for ever; such a file is not waited for.
bool IsWritersLock(const struct stat& lock, const std::optional<struct stat>& registry) {
  if (lock.st_uid == ::geteuid()) return true;
  if (!registry) return false;
  if (lock.st_uid == registry->st_uid) return true;
  if ((registry->st_mode & S_IWGRP) && lock.st_gid == registry->st_gid) return true;
  return (registry->st_mode & S_IWOTH) != 0;
}

EInOutError WriteError(const std::string& fileName, int error) {
  return EInOutError(InOutParts(Japanese(TMessage::CannotWriteFile), fileName, error));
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

EInOutError RegistryBusyError(const std::string& fileName) {
  return EInOutError(InOutParts("ほかのプログラムが書き込み中のため保存できません", fileName));
}

std::string RegistryBusyText(const std::string& fileName) { return RegistryBusyError(fileName).what(); }

RegistryLock::RegistryLock(const std::string& fileName, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!Take(fileName)) {
    if (std::chrono::steady_clock::now() >= deadline) throw RegistryBusyError(fileName);
    std::this_thread::sleep_for(kRetry);
  }
}

std::unique_ptr<RegistryLock> RegistryLock::TryTake(const std::string& fileName) {
  std::unique_ptr<RegistryLock> lock(new RegistryLock);
  if (!lock->Take(fileName)) return nullptr;
  return lock;
}

RegistryLock::~RegistryLock() { Release(); }

void RegistryLock::Release() {
  // Removed before it is unlocked: a writer that opened it meanwhile finds,
  // once it has the lock, that the name no longer leads to it, and tries again.
  if (fd_ >= 0 && !lockName_.empty()) ::unlinkat(folder_, lockName_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);
  if (folder_ >= 0) ::close(folder_);
  fd_ = folder_ = -1;
  lockName_.clear();
}

bool RegistryLock::Take(const std::string& fileName) {
  const std::string resolved = ResolvedName(fileName);
  // O_PATH: a folder that may be searched but not listed is still one the save writes in.
  folder_ = ::open(FolderOf(resolved).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) throw WriteError(fileName, errno);
  const std::string lockName = LockNameOf(BaseOf(resolved));
  struct stat folderStat {};
  const bool sticky = ::fstat(folder_, &folderStat) == 0 && (folderStat.st_mode & S_ISVTX);
  try {
    for (int round = 0; round < kLostRaces; ++round) {
      struct stat registryStat {};
      std::optional<struct stat> registry;
      if (::stat(resolved.c_str(), &registryStat) == 0) registry = registryStat;

      bool created = false;
      int fd = ::openat(folder_, lockName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) {
        fd = ::openat(folder_, lockName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) return TakeInPlace(resolved, fileName);
        created = fd >= 0;
      }
      if (fd < 0) {
        const int error = errno;
        // Another user's writer holds a lock file that this user may not
        // open: it is removed when that writer is done.
        struct stat planted {};
        if (error == EACCES && ::fstatat(folder_, lockName.c_str(), &planted, AT_SYMLINK_NOFOLLOW) == 0) {
          Release();
          return false;
        }
        // A link or a folder of the lock's name is no lock.
        if (error == ELOOP || error == EISDIR) throw WriteError(DisplayedLockName(fileName, lockName), EEXIST);
        throw WriteError(fileName, error);
      }
      struct stat lockStat {};
      if (::fstat(fd, &lockStat) != 0) {
        const int error = errno;
        ::close(fd);
        throw WriteError(fileName, error);
      }
      // A file of that name that no writer made is not taken for a lock, nor removed.
      if (!S_ISREG(lockStat.st_mode) || lockStat.st_size != 0 || lockStat.st_nlink != 1) {
        ::close(fd);
        throw WriteError(DisplayedLockName(fileName, lockName), EEXIST);
      }
      // Elsewhere whoever could make the file may write the folder, and so the registry.
      if (!created && sticky && !IsWritersLock(lockStat, registry)) {
        ::close(fd);
        throw WriteError(DisplayedLockName(fileName, lockName), EPERM);
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK) {
          Release();
          return false;
        }
        throw WriteError(fileName, error);
      }
      // The holder before may have removed the file between the open and the
      // lock: a lock on a file that no longer has the name locks nothing.
      struct stat named {};
      if (::fstatat(folder_, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
          named.st_dev != lockStat.st_dev || named.st_ino != lockStat.st_ino) {
        ::close(fd);
        continue;
      }
      if (created && registry) {
        // The umask would take the group's and others' bits; the group is the
        // registry's, whose writers are to open it (where this user may give it).
        [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), registry->st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, LockModeOf(*registry));
      }
      fd_ = fd;
      lockName_ = lockName;
      return true;
    }
  } catch (...) {
    Release();
    throw;
  }
  Release();
  return false;
}

bool RegistryLock::TakeInPlace(const std::string& resolved, const std::string& fileName) {
  // No file can be made in the folder: every writer rewrites the registry in
  // place, and a writer is one that may open it for writing. One that may not
  // needs no lock: its save fails, and says why.
  for (int round = 0; round < kLostRaces; ++round) {
    const int fd = ::open(resolved.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat locked {};
    if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      ::close(fd);
      return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EINTR) continue;
      if (error == EWOULDBLOCK) {
        Release();
        return false;
      }
      Release();
      throw WriteError(fileName, error);
    }
    struct stat named {};
    if (::stat(resolved.c_str(), &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    return true;
  }
  Release();
  return false;
}

std::string RegistryLock::DisplayedLockName(const std::string& fileName, const std::string& lockName) {
  return FolderOf(ResolvedName(fileName)) + "/" + lockName;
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
