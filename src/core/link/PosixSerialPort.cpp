// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/PosixSerialPort.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "core/link/ComPort.h"

namespace zecon {

namespace {

std::int16_t OpenErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return PosixSerialPort::kNoSuchPort;
    case EBUSY:  // TIOCEXCL set by another program
      return PosixSerialPort::kPortInUse;
    default:
      return PosixSerialPort::kCannotSetUp;
  }
}

// The line is used for plain 8-bit bytes: nothing may be translated, echoed,
// or taken as a control character (XON/XOFF included), and reads never wait.
void MakeRaw(termios& t, THandshake handshake) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                 IXANY | INPCK | IMAXBEL);
#ifdef IUCLC
  t.c_iflag &= ~IUCLC;
#endif
  t.c_oflag &= ~(OPOST | ONLCR | OCRNL | ONOCR | ONLRET);
#ifdef OLCUC
  t.c_oflag &= ~OLCUC;
#endif
  t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // CLOCAL: no modem control, so a missing carrier neither blocks nor hangs up.
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  if (handshake == THandshake::CtsDsr) t.c_cflag |= CRTSCTS;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
}

// tcsetattr succeeds when any part of the change took, so look again.
bool SettingsTook(const termios& t) {
  return cfgetospeed(&t) == B9600 && cfgetispeed(&t) == B9600 && (t.c_cflag & CSIZE) == CS8 &&
         (t.c_cflag & (PARENB | CSTOPB)) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0;
}

// Where the device reports modem lines, output waits for DSR; a device that
// cannot tell (a pseudo-terminal answers ENOTTY) counts as ready.
bool DsrOn(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_DSR) != 0;
}

// The group that owns the device: membership is what usually grants access
// to a serial port (dialout, uucp).
std::string DeviceGroup(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  struct group entry {};
  struct group* found = nullptr;
  char buffer[1024];
  if (getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
  return found->gr_name;
}

int ClampToInt(long long n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::string OpenFailureReason(const TOpenFailure& failure, const TSayText& say) {
  if (failure.Device.empty()) return say("このポートに割り当てられたデバイスがありません", {});
  if (failure.Error == EBUSY) {
    if (failure.LockFile.empty()) return say("他のプログラムが使用中です", {});
    if (failure.HolderPid <= 0) return say("他のプログラムが使用中です (ロックファイル {})", {failure.LockFile});
    return say("他のプログラムが使用中です (ロックファイル {}、プロセス {})",
               {failure.LockFile, std::to_string(failure.HolderPid)});
  }
  if (failure.Error == ENOTTY) return say("シリアルポートではありません", {});
  const std::string system = std::strerror(failure.Error);
  if (failure.Error == EACCES && !failure.Group.empty())
    return say("{} (グループ {} に参加してください)", {system, failure.Group});
  return system;
}

std::string OpenFailureText(const TOpenFailure& failure, const TSayText& say) {
  const std::string& device = failure.Device.empty() ? failure.ComName : failure.Device;
  return device + ": " + OpenFailureReason(failure, say);
}

std::string DefaultDevicePath(const std::string& comName) {
  if (const std::optional<int> index = ComPortIndex(comName)) return "/dev/ttyS" + std::to_string(*index);
  return "";
}

PosixSerialPort::PosixSerialPort(Resolver resolver, std::vector<std::string> lockFolders)
    : resolver_(std::move(resolver)), lockFolders_(std::move(lockFolders)) {
  if (!resolver_) resolver_ = DefaultDevicePath;
}

PosixSerialPort::~PosixSerialPort() {
  for (Port& port : ports_) {
    if (port.fd >= 0) Close(port);
  }
}

PosixSerialPort::Port* PosixSerialPort::Find(std::int16_t handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= ports_.size()) return nullptr;
  Port& port = ports_[static_cast<std::size_t>(handle)];
  return port.fd >= 0 ? &port : nullptr;
}

std::int16_t PosixSerialPort::OpenPort(const std::string& name) {
  const TPortSettings resolved = resolver_(name);
  const std::string& path = resolved.Device;
  lastFailure_ = TOpenFailure{name, path, ENODEV, {}, {}, 0};
  if (path.empty()) return kNoSuchPort;
  auto refuse = [this, &path](std::int16_t code, int error) {
    lastFailure_.Error = error;
    if (error == EACCES) lastFailure_.Group = DeviceGroup(path);
    return code;
  };

  std::size_t slot = 0;
  while (slot < ports_.size() && ports_[slot].fd >= 0) ++slot;
  if (slot == ports_.size()) return refuse(kTooManyPorts, EMFILE);

  // O_NONBLOCK: neither the open (waiting for carrier) nor any later read or
  // write may wait for the line.
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    return refuse(OpenErrorFromErrno(error), error);
  }

  // Nothing is changed on the device until it is ours.
  Port& port = ports_[slot];
  auto fail = [fd, &port, &refuse](std::int16_t code, int error) {
    close(fd);
    port.lock.Release();
    return refuse(code, error);
  };
  if (!isatty(fd)) return fail(kCannotSetUp, ENOTTY);
  // Programs that keep out of each other's way only by lock files (the
  // serial terminal tools) would not be seen otherwise.
  if (!port.lock.Acquire(path, lockFolders_)) {
    lastFailure_.LockFile = port.lock.Holder().LockFile;
    lastFailure_.HolderPid = port.lock.Holder().Pid;
    return fail(kPortInUse, EBUSY);
  }
  // Root opens past TIOCEXCL, so the flock is what keeps two holders apart.
  // It is taken first: a refused port must not be left exclusive.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    return error == EWOULDBLOCK ? fail(kPortInUse, EBUSY) : fail(kCannotSetUp, error);
  }
  termios original{};
  if (tcgetattr(fd, &original) != 0) return fail(kCannotSetUp, errno);
  termios settings = original;
  MakeRaw(settings, resolved.Handshake);
  // A port that cannot be set up is given back as it was found.
  auto undo = [&](std::int16_t code, int error) {
    tcsetattr(fd, TCSANOW, &original);
    return fail(code, error);
  };
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return undo(kCannotSetUp, errno);
  termios applied{};
  if (tcgetattr(fd, &applied) != 0 || !SettingsTook(applied)) return undo(kCannotSetUp, EINVAL);
  if (ioctl(fd, TIOCEXCL) != 0) return undo(kCannotSetUp, errno);

  port.fd = fd;
  port.pending.clear();
  port.sent = 0;
  port.waitForDsr = resolved.Handshake == THandshake::CtsDsr;
  lastFailure_ = {};
  return static_cast<std::int16_t>(slot);
}

void PosixSerialPort::Drain(Port& port) {
  while (port.sent < port.pending.size() && (!port.waitForDsr || DsrOn(port.fd))) {
    const ssize_t n =
        write(port.fd, port.pending.data() + port.sent, port.pending.size() - port.sent);
    if (n > 0) {
      if (observer_)
        observer_(TDirection::Written, std::string_view(port.pending).substr(port.sent, static_cast<std::size_t>(n)));
      port.sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN: the line is full for now; any other error: the rest waits too,
    // and the session notices that nothing comes back.
    break;
  }
  if (port.sent == port.pending.size()) {
    port.pending.clear();
    port.sent = 0;
  } else if (port.sent > 4096 && port.sent > port.pending.size() / 2) {
    // Drop what went out once it outweighs what is left, so a long text
    // costs linear time.
    port.pending.erase(0, port.sent);
    port.sent = 0;
  }
}

void PosixSerialPort::Discard(Port& port) {
  port.pending.clear();
  port.sent = 0;
}

void PosixSerialPort::Close(Port& port) {
  Discard(port);
  // A serial driver's close waits (up to 30 s) for output held back by flow
  // control; what is still queued is not wanted any more.
  tcflush(port.fd, TCIOFLUSH);
  // The exclusive flag stays with the device, not with this descriptor.
  ioctl(port.fd, TIOCNXCL);
  close(port.fd);  // releases the flock
  port.fd = -1;
  port.lock.Release();
}

int PosixSerialPort::ClosePort(std::int16_t handle) {
  Port* port = Find(handle);
  if (port == nullptr) return kBadHandle;
  Close(*port);
  return 0;
}

int PosixSerialPort::WritePort(std::int16_t handle, const char* bytes, int count) {
  Port* port = Find(handle);
  if (port == nullptr) return kBadHandle;
  if (count > 0) {
    if (bytes == nullptr) return kBadHandle;
    port->pending.append(bytes, static_cast<std::size_t>(count));
  }
  Drain(*port);
  return count > 0 ? count : 0;
}

int PosixSerialPort::ReadPort(std::int16_t handle, char* buffer, int count) {
  Port* port = Find(handle);
  if (port == nullptr) return kBadHandle;
  Drain(*port);
  if (count <= 0) return 0;
  if (buffer == nullptr) return kBadHandle;
  for (;;) {
    const ssize_t n = read(port->fd, buffer, static_cast<std::size_t>(count));
    if (n > 0 && observer_) observer_(TDirection::Read, std::string_view(buffer, static_cast<std::size_t>(n)));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

int PosixSerialPort::FlushPort(std::int16_t handle) {
  Port* port = Find(handle);
  if (port == nullptr) return kBadHandle;
  Drain(*port);
  Discard(*port);
  tcflush(port->fd, TCOFLUSH);
  tcflush(port->fd, TCIFLUSH);
  return 0;
}

int PosixSerialPort::PortQueue(std::int16_t handle, int selector) {
  Port* port = Find(handle);
  if (port == nullptr) return kBadHandle;
  Drain(*port);
  int kernel = 0;
  if (selector == 0) {
    // A pseudo-terminal reports 0 here: then only our own queue counts.
    if (ioctl(port->fd, TIOCOUTQ, &kernel) != 0 || kernel < 0) kernel = 0;
    return ClampToInt(static_cast<long long>(port->pending.size() - port->sent) + kernel);
  }
  if (ioctl(port->fd, FIONREAD, &kernel) != 0 || kernel < 0) kernel = 0;
  return kernel;
}

}  // namespace zecon
