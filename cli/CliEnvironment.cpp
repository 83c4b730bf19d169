// SPDX-License-Identifier: GPL-3.0-or-later
// The standard environment of zecon-cli: its standard streams on their
// descriptors, the system clocks, udev's serial devices.
#include "CliEnvironment.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "CliSession.h"
#include "core/link/DeviceLock.h"

namespace zecon::cli {

namespace {

// Standard input or output on its descriptor, unbuffered, keeping the errno
// of the first read or write that failed: a read error is then told from
// the end of the input, and a failed write has its reason.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, bytes + done, static_cast<std::size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (error_ == 0) error_ = n < 0 ? errno : EIO;
        break;
      }
      done += n;
    }
    return done;
  }
  int_type underflow() override {
    for (;;) {
      const ssize_t n = ::read(fd_, &byte_, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && error_ == 0) error_ = errno;
      if (n <= 0) return traits_type::eof();
      setg(&byte_, &byte_, &byte_ + 1);
      return traits_type::to_int_type(byte_);
    }
  }
  std::streamsize xsgetn(char* bytes, std::streamsize count) override {
    std::streamsize done = 0;
    if (gptr() < egptr()) {  // the byte underflow gave, not yet taken
      bytes[done++] = *gptr();
      gbump(1);
    }
    while (done < count) {
      const ssize_t n = ::read(fd_, bytes + done, static_cast<std::size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && error_ == 0) error_ = errno;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }

 private:
  int fd_;
  int error_ = 0;
  char byte_ = 0;
};

}  // namespace

TCliEnvironment TCliEnvironment::Standard() {
  static DescriptorBuffer output(STDOUT_FILENO), input(STDIN_FILENO);
  static std::ostream out(&output);
  static std::istream in(&input);
  TCliEnvironment env;
  env.Out = &out;
  env.Err = &std::cerr;
  env.In = &in;
  env.OutError = [] { return output.Error(); };
  env.InError = [] { return input.Error(); };
  env.InputIsTerminal = isatty(STDIN_FILENO) != 0;
  env.Now = [] { return std::chrono::system_clock::now(); };
  env.Ticks = CliSession::RealTicks;
  env.LockFolders = DefaultLockFolders();
  env.Devices = SerialDevices;
  return env;
}

}  // namespace zecon::cli
