// SPDX-License-Identifier: GPL-3.0-or-later
// Writers of one registry file (the window, zecon-cli, a service reading
// beside them) that lose none of each other's entries: the lock each writer
// holds across its read, change and write, and the stamp by which the window
// tells that the file changed on disk since it read or wrote it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace zecon {

// How long a writer waits for another one to finish before it gives up: a
// save takes milliseconds, so a lock held longer is held by a stuck program.
inline constexpr std::chrono::milliseconds kRegistryLockWait{5000};

// An exclusive lock of a registry file, held while the object lives.
//
// It is an flock on a descriptor of the file's folder, not of the file: every
// save replaces the file by a rename, so a lock on the file would be on the
// old one, unseen by the next writer, and the file may not exist yet; a lock
// file beside it would be litter that a killed writer leaves. When the file
// exists, the folder is the one of the file its name resolves to, which is the
// folder the save renames in, so a writer that names it through a symbolic
// link takes the same lock. The kernel drops the lock with the descriptor, so
// a killed writer never keeps it.
//
// Waits at most `wait` for another holder, then throws EInOutError saying
// that another program is writing the file. A folder that cannot be opened
// throws the write error that the save itself would have given.
class RegistryLock {
 public:
  explicit RegistryLock(const std::string& fileName, std::chrono::milliseconds wait = kRegistryLockWait);
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

 private:
  int folder_ = -1;
};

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
