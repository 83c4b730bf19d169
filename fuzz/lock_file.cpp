// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the contents of another program's lock file: the process id
// read from them is 0 or a real one, and the lock this program writes for an
// id is read back to that id.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/link/DeviceLock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const pid_t pid = zecon::LockFilePid(bytes);
  if (pid < 0) __builtin_trap();
  if (pid > 0 && zecon::LockFilePid(zecon::LockFileText(pid)) != pid) __builtin_trap();
  // An id of the input's choosing, in the range the system's ids take.
  if (size >= 4) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    const pid_t chosen = static_cast<pid_t>(raw % 4194304) + 1;
    if (zecon::LockFilePid(zecon::LockFileText(chosen)) != chosen) __builtin_trap();
  }
  return 0;
}
