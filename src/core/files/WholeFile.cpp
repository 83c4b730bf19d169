// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/WholeFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/files/SafeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

// The parts of the failure: what the window says failed, and why.
TInOutParts PartsOf(TReadRefusal refusal, const std::string& fileName, int error, std::size_t limit) {
  TInOutParts parts = InOutParts("", fileName, error);
  switch (refusal) {
    case TReadRefusal::CannotOpen: parts.What = Japanese(TMessage::CannotOpenFile); break;
    case TReadRefusal::NotARegularFile:
      parts.What = kNotARegularFileText;
      break;
    case TReadRefusal::TooLarge:
      parts.What = kTooLargeText;
      parts.WhatArg = std::to_string(limit);
      break;
    case TReadRefusal::CannotRead: parts.What = Japanese(TMessage::CannotReadFile); break;
  }
  return parts;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Opened without waiting for a writer (O_NONBLOCK) and without becoming the
// controlling terminal; -1 with errno set.
int OpenForReading(const std::string& fileName) {
  if (fileName.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  return ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A device is refused before it is opened: opening a serial line, say, would
// already raise its control lines.
void RefuseWhatIsNoFile(const std::string& fileName, std::size_t limit) {
  struct stat st {};
  if (fileName.find('\0') == std::string::npos && ::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw EFileReadError(TReadRefusal::NotARegularFile, fileName, S_ISDIR(st.st_mode) ? EISDIR : 0, limit);
}

// The descriptor a name of the process's own descriptors stands for
// (/dev/stdin, /dev/fd/N, /proc/self/fd/N), or -1.
int DescriptorNamed(std::string_view name) {
  if (name == "/dev/stdin") return STDIN_FILENO;
  for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (name.substr(0, folder.size()) != folder) continue;
    const std::string_view digits = name.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) return fd;
  }
  return -1;
}

// A pipe read to its end, at most `limit` bytes; a descriptor that does not
// block is waited on.
std::string ReadPipe(int fd, const std::string& fileName, std::size_t limit) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, -1) < 0) throw EFileReadError(TReadRefusal::CannotRead, fileName, errno, limit);
      continue;
    }
    if (n < 0) throw EFileReadError(TReadRefusal::CannotRead, fileName, errno, limit);
    if (n == 0) return bytes;
    if (static_cast<std::size_t>(n) > limit - bytes.size())
      throw EFileReadError(TReadRefusal::TooLarge, fileName, 0, limit);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string ReadWholeFileOrPipe(const std::string& fileName, std::size_t limit) {
  struct stat st {};
  const bool named = fileName.find('\0') == std::string::npos && ::stat(fileName.c_str(), &st) == 0;
  if (!named || S_ISREG(st.st_mode) || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
    return ReadWholeFile(fileName, limit);
  Fd fd(OpenForReading(fileName));
  if (fd.Get() < 0) {
    // A socket is not opened by its name; one the program was given is read
    // through its descriptor.
    const int given = DescriptorNamed(fileName);
    if (errno != ENXIO || given < 0) throw EFileReadError(TReadRefusal::NotARegularFile, fileName, 0, limit);
    Fd copy(::fcntl(given, F_DUPFD_CLOEXEC, 0));
    if (copy.Get() < 0) throw EFileReadError(TReadRefusal::CannotOpen, fileName, errno, limit);
    return ReadPipe(copy.Get(), fileName, limit);
  }
  return ReadPipe(fd.Get(), fileName, limit);
}

EFileReadError::EFileReadError(TReadRefusal refusal, std::string fileName, int error, std::size_t limit)
    : EInOutError(PartsOf(refusal, fileName, error, limit)),
      Refusal(refusal),
      FileName(std::move(fileName)),
      Error(error),
      Limit(limit) {}

std::string ReadRefusalReason(const EFileReadError& e, const TSayText& say) {
  if (e.Refusal == TReadRefusal::TooLarge) return say(kTooLargeText, {std::to_string(e.Limit)});
  if (e.Error != 0) return std::strerror(e.Error);
  return say(kNotARegularFileText, {});
}

std::string ReadWholeOpenFile(int fd, const std::string& fileName, std::size_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EFileReadError(TReadRefusal::CannotRead, fileName, errno, limit);
  if (!S_ISREG(st.st_mode))
    throw EFileReadError(TReadRefusal::NotARegularFile, fileName, S_ISDIR(st.st_mode) ? EISDIR : 0, limit);
  // The size tells a huge file at once; the count below holds against one
  // that grows while it is read.
  if (st.st_size > 0 && static_cast<std::size_t>(st.st_size) > limit)
    throw EFileReadError(TReadRefusal::TooLarge, fileName, 0, limit);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EFileReadError(TReadRefusal::CannotRead, fileName, errno, limit);
    if (n == 0) return bytes;
    if (static_cast<std::size_t>(n) > limit - bytes.size())
      throw EFileReadError(TReadRefusal::TooLarge, fileName, 0, limit);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> ReadWholeFileIfExists(const std::string& fileName, std::size_t limit) {
  RefuseWhatIsNoFile(fileName, limit);
  Fd fd(OpenForReading(fileName));
  if (fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw EFileReadError(TReadRefusal::CannotOpen, fileName, errno, limit);
  }
  return ReadWholeOpenFile(fd.Get(), fileName, limit);
}

std::string ReadWholeFile(const std::string& fileName, std::size_t limit) {
  RefuseWhatIsNoFile(fileName, limit);
  Fd fd(OpenForReading(fileName));
  if (fd.Get() < 0) throw EFileReadError(TReadRefusal::CannotOpen, fileName, errno, limit);
  return ReadWholeOpenFile(fd.Get(), fileName, limit);
}

}  // namespace zecon
