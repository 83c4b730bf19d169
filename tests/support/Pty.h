// SPDX-License-Identifier: GPL-3.0-or-later
// A pseudo-terminal for tests over a real line: the test holds the master end
// and watches what the program's serial port does to the line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/link/PosixSerialPort.h"

namespace zecon::test {

constexpr int kDeadlineMs = 10000;

// One pseudo-terminal. The test keeps a slave descriptor of its own, so the
// line stays up when the port closes, and uses it to look at the settings and
// to stop output as a dropped CTS would.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) return;
    path_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Ok() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& Path() const { return path_; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }

  termios SlaveSettings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  bool SendToPort(const std::string& bytes) const {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Waits until the port's side has something to read.
  bool WaitForPortInput() const {
    pollfd p{slave_, POLLIN, 0};
    return poll(&p, 1, kDeadlineMs) == 1;
  }

  // Collects what the port sends until `want` bytes have arrived, calling
  // PortQueue in between so that the port keeps feeding the line.
  std::string Receive(std::size_t want, PosixSerialPort& port, std::int16_t handle) const {
    std::string got;
    char chunk[4096];
    while (got.size() < want) {
      port.PortQueue(handle, 0);
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, kDeadlineMs) != 1) break;
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n > 0) got.append(chunk, static_cast<std::size_t>(n));
      else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// A pseudo-terminal whose device no process holds open: the test keeps only
// the master end, so the device is as free as an unused serial port.
class BarePty {
 public:
  BarePty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0)
      return;
    path_ = name;
  }
  ~BarePty() {
    if (master_ >= 0) close(master_);
  }
  BarePty(const BarePty&) = delete;
  BarePty& operator=(const BarePty&) = delete;

  bool Ok() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace zecon::test
