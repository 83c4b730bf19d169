// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of keeping a recovery copy, and of the rewrite in place it
// guards, as the system calls that make them: where a test kills the process
// or fails a step (CallFaults.h). A copy is made in the recovery folder under
// a temporary name, its header written, then its content, synced, renamed to
// its own name; the rewrite removes it once the new content is on disk.
#pragma once

#include "support/CallFaults.h"

namespace zecon::test {

enum class TRecoveryStep {
  WriteHeader,   // the copy created under its temporary name and held
  WriteContent,  // its header written
  SyncCopy,      // its content written
  NameCopy,      // on disk under its temporary name
  DropCopy,      // the rewrite's new content on disk, the copy still there
};

// The call that begins the step: a fault there acts just before it.
inline TCallPoint CallOf(TRecoveryStep step) {
  constexpr const char* kCopies = "/zecon/recovery/";
  switch (step) {
    case TRecoveryStep::WriteHeader: return {TCall::Write, kCopies, 1};
    case TRecoveryStep::WriteContent: return {TCall::Write, kCopies, 2};
    case TRecoveryStep::SyncCopy: return {TCall::Fsync, kCopies, 1};
    case TRecoveryStep::NameCopy: return {TCall::Rename, kCopies, 1};
    case TRecoveryStep::DropCopy: return {TCall::Unlink, kCopies, 1};
  }
  return {};
}

}  // namespace zecon::test
