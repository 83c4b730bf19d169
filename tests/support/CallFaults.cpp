// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CallFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace zecon::test {
namespace {

enum class TAction { Kill, Fail, Run };

struct TFault {
  TCallPoint Point;
  TAction Action = TAction::Kill;
  int Error = 0;
  std::function<void()> Before;
  int Seen = 0;
};

// Checked first, so that a program with no fault set pays one load per call
// and takes no lock (a child forked while another thread held it would wait
// for ever).
std::atomic<bool> gArmed{false};
std::atomic<bool> gActed{false};
std::mutex gLock;
std::optional<TFault> gFault;

void Set(TFault fault) {
  std::lock_guard<std::mutex> hold(gLock);
  gFault = std::move(fault);
  gActed = false;
  gArmed = true;
}

// The name an open descriptor stands for, as the kernel shows it.
std::string PathOfFd(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// `path` as the call reads it: relative to `dirFd`, or to the working folder.
std::string PathAt(int dirFd, const char* path) {
  if (path == nullptr) return {};
  if (path[0] == '/') return path;
  std::string base;
  if (dirFd == AT_FDCWD) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) base = cwd;
  } else {
    base = PathOfFd(dirFd);
  }
  return path[0] == '\0' ? base : base + "/" + path;
}

// Whether the call is to be made: false with errno set when it fails instead.
// `path` gives the file's name, only asked for while a fault is set.
template <typename PathFn>
bool MayCall(TCall call, PathFn path) {
  if (!gArmed.load(std::memory_order_relaxed)) return true;
  std::unique_lock<std::mutex> hold(gLock);
  if (!gFault || gFault->Point.Call != call) return true;
  if (path().find(gFault->Point.PathPart) == std::string::npos) return true;
  if (++gFault->Seen < gFault->Point.Nth) return true;
  TFault fault = std::move(*gFault);
  gFault.reset();
  gArmed = false;
  gActed = true;
  hold.unlock();
  switch (fault.Action) {
    case TAction::Kill: ::raise(SIGKILL); return false;
    case TAction::Fail: errno = fault.Error; return false;
    case TAction::Run: fault.Before(); return true;
  }
  return true;
}

// The C library's own function of that name.
template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void KillAtCall(const TCallPoint& point) { Set({point, TAction::Kill, 0, {}}); }
void FailAtCall(const TCallPoint& point, int error) { Set({point, TAction::Fail, error, {}}); }
void RunAtCall(const TCallPoint& point, std::function<void()> before) {
  Set({point, TAction::Run, 0, std::move(before)});
}
bool CallFaultActed() { return gActed; }
void ClearCallFault() {
  std::lock_guard<std::mutex> hold(gLock);
  gFault.reset();
  gArmed = false;
}

}  // namespace zecon::test

using zecon::test::MayCall;
using zecon::test::PathAt;
using zecon::test::PathOfFd;
using zecon::test::Real;
using zecon::test::TCall;

// The interposed calls: each asks whether a fault acts, then makes the real
// call. Defined in the test program, they stand in for the C library's for
// every caller in it.
extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (!MayCall(TCall::Write, [&] { return PathOfFd(fd); })) return -1;
  return real(fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (!MayCall(TCall::Write, [&] { return PathOfFd(fd); })) return -1;
  return real(fd, bytes, count, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t at) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (!MayCall(TCall::Write, [&] { return PathOfFd(fd); })) return -1;
  return real(fd, bytes, count, at);
}

int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (!MayCall(TCall::Fsync, [&] { return PathOfFd(fd); })) return -1;
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  if (!MayCall(TCall::Fsync, [&] { return PathOfFd(fd); })) return -1;
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (!MayCall(TCall::Rename, [&] { return PathAt(AT_FDCWD, from); })) return -1;
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  if (!MayCall(TCall::Rename, [&] { return PathAt(fromDir, from); })) return -1;
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (!MayCall(TCall::Rename, [&] { return PathAt(fromDir, from); })) return -1;
  return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("link");
  if (!MayCall(TCall::Link, [&] { return PathAt(AT_FDCWD, from); })) return -1;
  return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (!MayCall(TCall::Link, [&] { return PathAt(fromDir, from); })) return -1;
  return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  static const auto real = Real<int (*)(const char*)>("unlink");
  if (!MayCall(TCall::Unlink, [&] { return PathAt(AT_FDCWD, path); })) return -1;
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  if (!MayCall(TCall::Unlink, [&] { return PathAt(dir, path); })) return -1;
  return real(dir, path, flags);
}

}  // extern "C"
