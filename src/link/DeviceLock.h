// The lock files by which serial programs keep out of each other's way:
// "LCK..ttyS0" in /run/lock or /var/lock, holding the process id of the
// program that has the device open. Not responsible for opening the device.
#pragma once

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
  // when a running program (this one included) holds the device.
  bool Acquire(const std::string& devicePath, const std::vector<std::string>& folders);
  // Removes the lock files placed by Acquire that still name this process.
  void Release();

 private:
  std::vector<std::string> held_;
};

}  // namespace zecon
