// SPDX-License-Identifier: GPL-3.0-or-later
// Running part of a test as a user without root's privileges: root writes
// where the permissions say that no one may, so tests of such folders and
// files run the code under test in a child process as user nobody.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zecon::test {

inline constexpr uid_t kNobody = 65534;

// Runs fn in a child process, as user and group nobody when this process is
// root, else as this user. True when fn returned true (an exception is false).
inline bool RunUnprivileged(const std::function<bool()>& fn) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0))
      ::_exit(2);
    bool ok = false;
    try {
      ok = fn();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zecon::test
