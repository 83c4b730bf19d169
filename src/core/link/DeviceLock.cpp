// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/DeviceLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zecon {

namespace {

// No process id is larger on Linux (PID_MAX_LIMIT).
constexpr long kMaxPid = 4194304;

// The lock is named after the device itself, so that a program that opened
// it by another path (a symlink such as /dev/serial/by-id/...) is found too.
std::string LockName(const std::string& devicePath) {
  std::string path = devicePath;
  if (char* real = realpath(devicePath.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  const std::size_t slash = path.find_last_of('/');
  return "LCK.." + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string ReadSmallFile(int fd) {
  std::string bytes;
  char buffer[64];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      if (bytes.size() > 256) break;  // no lock file is this long
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

enum class Holder { None, Ended, Running };

struct LockLook {
  Holder holder = Holder::None;
  pid_t pid = 0;
};

// Who holds the lock file at `path`. A lock that names no process (unreadable,
// or being written just now) is respected, as the serial tools do: only a
// process id that is gone makes a lock stale, and an empty lock that has been
// empty for longer than any writer takes, which only a killed writer leaves.
LockLook LookAtLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {errno == ENOENT ? Holder::None : Holder::Running, 0};
  struct stat info {};
  const bool stated = fstat(fd, &info) == 0;
  const std::string bytes = ReadSmallFile(fd);
  close(fd);
  const pid_t pid = LockFilePid(bytes);
  if (pid <= 0) {
    const bool oldAndEmpty = stated && bytes.empty() && info.st_size == 0 &&
                             time(nullptr) - info.st_mtime > kEmptyLockGraceSeconds;
    return {oldAndEmpty ? Holder::Ended : Holder::Running, 0};
  }
  if (kill(pid, 0) != 0 && errno == ESRCH) return {Holder::Ended, pid};
  return {Holder::Running, pid};
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SameFolder(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file in `folder` that holds `content`, for linking into place: the
// serial tools' "LTMP." files. Empty when the folder takes no file.
std::string WriteTemporaryLock(const std::string& folder, const std::string& content) {
  std::string path = folder + "/LTMP.XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return {};
  // Other programs must be able to read who holds the device.
  const bool written = fchmod(fd, 0644) == 0 && WriteAll(fd, content);
  if (close(fd) != 0 || !written) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

// Temporary lock files of writers that were killed before they could link
// them into place (or remove them), judged by their content as a lock is.
void RemoveLeftoverTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "LTMP.", 5) != 0) continue;
    const std::string path = folder + "/" + entry->d_name;
    if (LookAtLock(path).holder == Holder::Ended) unlink(path.c_str());
  }
  closedir(dir);
}

}  // namespace

std::optional<TLockHolder> RunningLockHolder(const std::string& devicePath,
                                             const std::vector<std::string>& folders) {
  const std::string name = LockName(devicePath);
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + name;
    const LockLook look = LookAtLock(path);
    if (look.holder == Holder::Running) return TLockHolder{path, look.pid};
  }
  return std::nullopt;
}

std::vector<std::string> DefaultLockFolders() { return {"/run/lock", "/var/lock"}; }

// The format is fixed by the other programs that read these files, so it is
// written and read here by hand.
pid_t LockFilePid(const std::string& bytes) {
  const bool text = bytes.find_first_not_of(" \t\n0123456789") == std::string::npos;
  if (!text) {
    if (bytes.size() != 4) return 0;
    std::int32_t binary = 0;
    std::memcpy(&binary, bytes.data(), sizeof binary);
    return binary > 0 && binary <= kMaxPid ? static_cast<pid_t>(binary) : 0;
  }
  const std::size_t first = bytes.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  long pid = 0;
  std::size_t at = first;
  for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
    pid = pid * 10 + (bytes[at] - '0');
    if (pid > kMaxPid) return 0;
  }
  // Digits, then nothing but the line's end.
  if (at == first || bytes.find_first_not_of(" \t\n", at) != std::string::npos) return 0;
  return static_cast<pid_t>(pid);
}

std::string LockFileText(pid_t pid) {
  char text[32];
  std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(pid));
  return text;
}

bool DeviceLock::Acquire(const std::string& devicePath, const std::vector<std::string>& folders) {
  Release();
  holder_ = {};
  const std::string name = LockName(devicePath);
  const std::string mine = LockFileText(getpid());
  std::vector<struct stat> seen;
  for (const std::string& folder : folders) {
    // /var/lock is often /run/lock under another name: one lock is enough.
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    bool again = false;
    for (const struct stat& earlier : seen) again = again || SameFolder(earlier, info);
    if (again) continue;
    seen.push_back(info);

    const std::string path = folder + "/" + name;
    RemoveLeftoverTemporaries(folder);
    // The content is complete before the lock appears, so a kill at any point
    // leaves either no lock or one that names this process.
    const std::string temporary = WriteTemporaryLock(folder, mine);
    // A few rounds: a stale lock is removed and the place tried again, and
    // another program may come and go between two looks.
    bool refused = false;
    for (int round = 0; round < 4; ++round) {
      if (!temporary.empty() && link(temporary.c_str(), path.c_str()) == 0) {
        held_.push_back(path);
        break;
      }
      const LockLook look = LookAtLock(path);
      if (look.holder == Holder::Running) {
        holder_ = {path, look.pid};
        refused = true;
        break;
      }
      if (look.holder == Holder::Ended) {
        // Where it cannot be removed (a folder that is not ours) it still
        // means nothing.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) break;
        continue;
      }
      // Not there and not placeable: the folder takes no file, so nothing
      // is placed there. Gone since the link was refused: try again.
      if (temporary.empty()) break;
    }
    if (!temporary.empty()) unlink(temporary.c_str());
    if (refused) {
      Release();
      return false;
    }
  }
  return true;
}

void DeviceLock::Release() {
  const std::string mine = LockFileText(getpid());
  for (const std::string& path : held_) {
    // Only while it still names this process: another program may have
    // taken the place after a mistaken removal.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    const std::string bytes = ReadSmallFile(fd);
    close(fd);
    if (bytes == mine) unlink(path.c_str());
  }
  held_.clear();
}

}  // namespace zecon
