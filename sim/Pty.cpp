// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zecon::sim {

Pty::~Pty() {
  if (watch_ >= 0) close(watch_);
  if (keeper_ >= 0) close(keeper_);
  if (master_ >= 0) close(master_);
}

bool Pty::Open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ptsname(master_);
  if (!name) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  slavePath_ = name;
  keeper_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (keeper_ < 0 || !ResetSlave()) {
    error = "cannot set the pseudo-terminal " + slavePath_ + " to raw mode: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(keeper_, &st) == 0) slaveDevice_ = st.st_rdev;
  // Watched only after the simulator's own open, so that every open and close
  // it reports is another program's.
  watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 &&
      inotify_add_watch(watch_, slavePath_.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    close(watch_);
    watch_ = -1;
  }
  return true;
}

bool Pty::ResetSlave() {
  ioctl(keeper_, TIOCNXCL);
  termios tio{};
  if (tcgetattr(keeper_, &tio) != 0) return false;
  // No echo, no line editing, no CR/LF translation, 8 bits: the bytes pass as
  // they are, whatever the PC side left set.
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  return tcsetattr(keeper_, TCSANOW, &tio) == 0;
}

int Pty::OtherHolders(bool& complete) const {
  complete = true;
  int holders = 0;
  DIR* processes = opendir("/proc");
  if (!processes) {
    complete = false;
    return 0;
  }
  const std::string self = std::to_string(getpid());
  while (const dirent* process = readdir(processes)) {
    const std::string pid = process->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    const std::string folder = "/proc/" + pid + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (!fds) {
      // A process that has ended meanwhile holds nothing.
      if (errno != ENOENT) complete = false;
      continue;
    }
    while (const dirent* fd = readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      struct stat st {};
      if (stat((folder + "/" + fd->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
          st.st_rdev == slaveDevice_)
        ++holders;
    }
    closedir(fds);
  }
  closedir(processes);
  return holders;
}

bool Pty::Update() {
  if (watch_ < 0) return false;
  bool closed = false;
  int opensSinceClose = 0;  // after the last close in this batch
  int counted = openers_;   // opens minus closes, as the events tell them
  // Takes the events queued now; false when there were none.
  auto takeEvents = [&] {
    bool news = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t n = read(watch_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        news = true;
        if (event->mask & IN_OPEN) {
          ++counted;
          ++opensSinceClose;
        } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
          counted = std::max(counted - 1, 0);
          closed = true;
          opensSinceClose = 0;
        } else if (event->mask & IN_Q_OVERFLOW) {
          // Events were lost: take the port as open until a close says otherwise.
          counted = std::max(counted, 1);
          ++opensSinceClose;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return news;
  };
  if (!takeEvents()) return false;
  // The kernel reports an open before the descriptor is in place, so a
  // descriptor the look at /proc finds has its open among the events taken
  // after the look: a PC that closed and opened again at once is then seen
  // as such, not as one that never let go. Looked again while news comes.
  bool complete = true;
  int holders = 0;
  for (int round = 0; round < 8; ++round) {
    holders = OtherHolders(complete);
    if (!takeEvents()) break;
  }
  // Where some processes could not be looked at, the events' count stands for them.
  if (!complete) holders = std::max(holders, counted);
  // An open is reported before its descriptor is in place.
  if (opensSinceClose > 0) holders = std::max(holders, 1);
  openers_ = holders;
  // The port was let go when, after the last close, nobody holds it but
  // those who opened it since (a PC that opened it again already).
  const bool letGo = closed && holders <= opensSinceClose;
  // A PC that has opened the port again already keeps its settings and what
  // it sent since.
  if (letGo && holders == 0) {
    ResetSlave();
    tcflush(keeper_, TCIFLUSH);
  }
  return letGo;
}

bool PlaceLink(const std::string& target, const std::string& path, std::string& error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    error = path + " exists and is not a symlink; not replacing it";
    return false;
  }
  // Made beside it and renamed over it, so an old link is replaced in one step.
  std::string temp = path + ".tmp" + std::to_string(getpid());
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0) {
    error = "cannot make the symlink " + path + ": " + std::strerror(errno);
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot make the symlink " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

void RemoveLink(const std::string& target, const std::string& path) {
  char buffer[4096];
  ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n < 0) return;
  if (std::string(buffer, static_cast<std::size_t>(n)) == target) unlink(path.c_str());
}

}  // namespace zecon::sim
