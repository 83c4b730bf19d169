// SPDX-License-Identifier: GPL-3.0-or-later
// Writers of one registry file (the window, zecon-cli, a service reading
// beside them) that lose none of each other's entries: the lock each writer
// holds across its read, change and write, and the stamp by which the window
// tells that the file changed on disk since it read or wrote it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "core/files/Errors.h"

namespace zecon {

// How long a writer waits for another one to finish before it gives up: a
// save takes milliseconds, so a lock held longer is held by a stuck program.
inline constexpr std::chrono::milliseconds kRegistryLockWait{5000};

// An exclusive lock of a registry file, held while the object lives.
//
// It is an flock on a lock file beside the file, ".zecon-lock-" and the
// file's name, that only writers of the registry may open: made read-write
// for the classes of users that may write the registry, so that a user who
// may only read it, or only open its folder, cannot hold the lock and stop
// every save. The registry itself is replaced at every save, so a lock on it
// would be on the old file, unseen by the next writer. The holder removes the
// lock file before it lets go, and a writer that has just locked it checks
// that the name still leads to it, else tries again; one that a killed writer
// left is taken by the next writer and removed by it. When the file exists,
// the lock is beside the file its name resolves to, the folder the save
// renames in, so a writer that names it through a symbolic link takes the
// same lock.
//
// In a sticky folder that anyone may write to, a lock file whose owner could
// not write the registry is not waited for (a file planted to stop saves),
// nor is a file of that name that is not an empty regular file ever taken
// for a lock or removed: both give the write error naming it. Where no file
// can be made in the folder, every writer rewrites the registry in place,
// and the lock is an flock on the registry opened for writing.
//
// The constructor waits at most `wait` for another holder, trying every
// 20 ms, then throws RegistryBusyError: for zecon-cli, which
// has nothing else to serve meanwhile. TryTake never waits. A folder that
// cannot be opened throws the write error that the save itself would have given.
class RegistryLock {
 public:
  explicit RegistryLock(const std::string& fileName, std::chrono::milliseconds wait = kRegistryLockWait);
  // One try: null while another writer holds the lock.
  static std::unique_ptr<RegistryLock> TryTake(const std::string& fileName);
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

 private:
  RegistryLock() = default;
  // False while another writer holds it.
  bool Take(const std::string& fileName);
  bool TakeInPlace(const std::string& resolved, const std::string& fileName);
  void Release();
  static std::string DisplayedLockName(const std::string& fileName, const std::string& lockName);

  int folder_ = -1;
  int fd_ = -1;
  std::string lockName_;  // empty for a lock on the registry itself
};

// The failure of a save that another writer's lock kept from writing, and
// its text (CP932).
EInOutError RegistryBusyError(const std::string& fileName);
std::string RegistryBusyText(const std::string& fileName);

// What a file on disk was at one moment. Every save makes a new file (a new
// inode) and the times have nanoseconds, so two saves within one second
// differ too; the size and the change time catch a rewrite in place.
struct TFileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{}, Changed{};

  bool operator==(const TFileStamp& other) const;
};

// The stamp of the file the name resolves to; nullopt when there is none.
std::optional<TFileStamp> FileStampOf(const std::string& fileName);
// The stamp of an open file.
TFileStamp FileStampOf(int fd);

}  // namespace zecon
