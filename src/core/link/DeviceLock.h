// SPDX-License-Identifier: GPL-3.0-or-later
// The lock files by which serial programs keep out of each other's way:
// "LCK..ttyS0" in /run/lock or /var/lock, holding the process id of the
// program that has the device open. Not responsible for opening the device.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zecon {

// Where serial programs look for lock files on this platform.
std::vector<std::string> DefaultLockFolders();

// The process id a lock file names, from its bytes: ten characters, the number
// right-aligned, and a newline (the usual form), or a 4-byte binary number
// (an older one). 0 when the bytes name none.
pid_t LockFilePid(const std::string& bytes);

// The usual form of a lock file for `pid`: "      1234\n".
std::string LockFileText(pid_t pid);

// An empty lock file older than this is left over from a program killed
// while it wrote it; a younger one may still be being written.
inline constexpr int kEmptyLockGraceSeconds = 5;

// Who holds a device that Acquire found held: the lock file and the process
// id it names (0 when it names none, as while it is being written).
struct TLockHolder {
  std::string LockFile;
  pid_t Pid = 0;
};

// The device's lock files while it is held. Folders that are missing or not
// writable are passed over, but a lock another program placed there counts.
class DeviceLock {
 public:
  DeviceLock() = default;
  ~DeviceLock() { Release(); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // Places the device's lock file in every folder that takes one, after
  // removing those of programs that have ended. False, with nothing placed,
  // when a running program (this one included) holds the device; Holder()
  // then names its lock file. Each lock file appears with its content in one
  // step (written beside it, then linked into place), so that no kill leaves
  // an empty one behind.
  bool Acquire(const std::string& devicePath, const std::vector<std::string>& folders);
  const TLockHolder& Holder() const { return holder_; }
  // Removes the lock files placed by Acquire that still name this process.
  void Release();

 private:
  std::vector<std::string> held_;
  TLockHolder holder_;
};

// Whether a running program holds the device by a lock file in one of the
// folders, without placing or removing any: the holder, or nullopt.
std::optional<TLockHolder> RunningLockHolder(const std::string& devicePath,
                                             const std::vector<std::string>& folders);

}  // namespace zecon
