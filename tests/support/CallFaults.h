// SPDX-License-Identifier: GPL-3.0-or-later
// Faults at a chosen system call, for tests of what a save or a lock leaves
// when the process dies or the system refuses half-way: the N-th write,
// fsync, rename, link or unlink on a file whose path contains a given part
// kills the process, fails with an errno, or first runs a test's function.
// The calls are interposed at link time: CallFaults.cpp defines them, so a
// test program linked with zecon_testsupport_faults has them in place of the
// C library's, and the program's own code goes through them unchanged.
// Nothing happens until a test asks; each fault acts once.
#pragma once

#include <functional>
#include <string>

namespace zecon::test {

// The calls a fault can be set at; each stands for its family.
enum class TCall {
  Write,   // write, pwrite: the file written
  Fsync,   // fsync, fdatasync: the file synced
  Rename,  // rename, renameat, renameat2: the file renamed (its old name)
  Link,    // link, linkat: the file given another name (its existing one)
  Unlink,  // unlink, unlinkat: the name removed
};

// Where a fault acts: the `nth` call (from 1) of `call` on a file whose
// path contains `pathPart`, counted from when the fault is set.
struct TCallPoint {
  TCall Call = TCall::Write;
  std::string PathPart;
  int Nth = 1;
};

// The process is killed (SIGKILL) in place of the call.
void KillAtCall(const TCallPoint& point);
// The call fails with `error` without being made.
void FailAtCall(const TCallPoint& point, int error);
// `before` runs, then the call is made. Calls made by `before` are not counted.
void RunAtCall(const TCallPoint& point, std::function<void()> before);
// Whether the fault set last has acted.
bool CallFaultActed();
// No fault: every call is made as asked.
void ClearCallFault();

}  // namespace zecon::test
