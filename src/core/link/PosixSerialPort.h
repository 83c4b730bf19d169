// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port on a POSIX terminal device: non-blocking, exclusive (flock,
// TIOCEXCL and the serial programs' lock files), raw 9600 8N1 with hardware
// output flow control (or none, port by port), and a transmit queue of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/link/DeviceLock.h"
#include "core/link/SerialPort.h"
#include "core/texts/Messages.h"

namespace zecon {

// The device behind "COM1".."COM5" when the settings name none: /dev/ttyS0 to
// /dev/ttyS4. Empty for any other name.
std::string DefaultDevicePath(const std::string& comName);

// Whether output waits for the unit's CTS and DSR lines. None serves
// three-wire cables and adapters that report DSR off for good, on which
// output held for DSR would never go out.
enum class THandshake { CtsDsr, None };

// What one open of a port needs to know: the device and its handshake,
// resolved from the port's name once per open. A device path alone keeps the
// line's usual wait for CTS and DSR.
struct TPortSettings {
  TPortSettings(std::string device = {}, THandshake handshake = THandshake::CtsDsr)
      : Device(std::move(device)), Handshake(handshake) {}
  std::string Device;  // empty: the name means no port
  THandshake Handshake;
};

// Why the last OpenPort failed: the device it tried (empty when the name
// means none) and the system's error number (EBUSY when another program
// holds the device, ENOTTY when it is no terminal). For a refused permission,
// the group that owns the device, which grants access to its members; for a
// device held by a lock file, that file and the process id it names (0 when
// it names none yet).
struct TOpenFailure {
  std::string ComName;
  std::string Device;
  int Error = 0;
  std::string Group;
  std::string LockFile;
  pid_t HolderPid = 0;
};

// Why, as UTF-8 text, each reason a text of its own said by `say` (the
// window's Japanese, or the command line's language): "他のプログラムが使用中です
// (ロックファイル /run/lock/LCK..ttyS0、プロセス 1234)", "Permission denied
// (join the group dialout to use it)". The system's reason (strerror) is in
// the locale's language.
std::string OpenFailureReason(const TOpenFailure& failure, const TSayText& say = SayJapanese);
// The device and why: "/dev/ttyS0: Permission denied (...)".
std::string OpenFailureText(const TOpenFailure& failure, const TSayText& say = SayJapanese);

// Not responsible for which device a name means (the resolver says) nor for
// what the bytes mean; it only moves them, never waiting for the line.
class PosixSerialPort : public SerialPort {
 public:
  // Results of a failed OpenPort.
  static constexpr std::int16_t kNoSuchPort = -1;   // unknown name, no such device
  static constexpr std::int16_t kPortInUse = -2;    // another program holds it
  static constexpr std::int16_t kCannotSetUp = -3;  // not a usable terminal, no permission
  static constexpr std::int16_t kTooManyPorts = -4;
  // Result of an operation on a handle that names no open port.
  static constexpr int kBadHandle = -1;

  static constexpr std::size_t kMaxPorts = 8;

  // A port's name ("COM1") to its settings, asked once at each open.
  using Resolver = std::function<TPortSettings(const std::string& comName)>;

  // `lockFolders`: where the lock files of serial programs are looked for and
  // placed while a port is open.
  explicit PosixSerialPort(Resolver resolver = DefaultDevicePath,
                           std::vector<std::string> lockFolders = DefaultLockFolders());
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  std::int16_t OpenPort(const std::string& name) override;
  int ClosePort(std::int16_t handle) override;
  int WritePort(std::int16_t handle, const char* bytes, int count) override;
  int ReadPort(std::int16_t handle, char* buffer, int count) override;
  int FlushPort(std::int16_t handle) override;
  int PortQueue(std::int16_t handle, int selector) override;

  // Why the last OpenPort failed; Error is 0 after one that succeeded.
  const TOpenFailure& LastOpenFailure() const { return lastFailure_; }

  // Which way a chunk of bytes went: handed to the device, or read from it.
  enum class TDirection { Written, Read };
  // Told of every chunk as it goes: each write(2) that the device took bytes
  // from (so output held back for DSR shows when it leaves, and bytes
  // discarded before they left never show) and each read(2) that gave bytes,
  // on every open port. For a trace of the line; the port works the same
  // without one. It must not call the port.
  using Observer = std::function<void(TDirection, std::string_view bytes)>;
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  struct Port {
    int fd = -1;
    // Bytes handed over but not yet taken by the line; those before `sent`
    // have gone out already.
    std::string pending;
    std::size_t sent = 0;
    bool waitForDsr = true;
    DeviceLock lock;
  };

  Port* Find(std::int16_t handle);
  // Hands the line what it takes now and keeps the rest, in order.
  void Drain(Port& port);
  static void Discard(Port& port);
  static void Close(Port& port);

  Resolver resolver_;
  std::vector<std::string> lockFolders_;
  std::array<Port, kMaxPorts> ports_{};
  TOpenFailure lastFailure_;
  Observer observer_;
};

}  // namespace zecon
