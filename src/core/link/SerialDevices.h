// SPDX-License-Identifier: GPL-3.0-or-later
// The serial devices of this machine, as udev knows them, and whether each is
// free: what "zecon-cli ports" lists and the 環境 page offers for COM1..COM5.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zecon {

// Unknown: no lock file and none of the processes that can be seen holds
// the device, but some processes cannot be seen (those of other users, for
// anyone but root), and one of them might.
enum class TPortState { Free, InUse, NoAccess, Missing, Unknown };

struct TSerialDevice {
  std::string Path;                  // /dev/ttyUSB0
  std::string Vendor, Model, Serial; // of the adapter, empty when udev does not say
  TPortState State = TPortState::Free;
  // The device's name under /dev/serial/by-id, which follows a USB adapter
  // to whatever ttyUSBn it gets when plugged in again; empty when it has none.
  std::string StableName;

  // What a port's setting should name: the stable name where there is one.
  const std::string& SettingPath() const { return StableName.empty() ? Path : StableName; }
  // The adapter's maker and model, "" when udev knows neither.
  std::string AdapterName() const;
};

// The tty devices udev lists that stand for a piece of hardware (a device
// with a parent: the built-in UARTs and USB adapters, not the virtual
// consoles), in path order.
std::vector<TSerialDevice> SerialDevices();

// Whether devices could be taken now, without opening them: opening a serial
// device raises DTR, which resets many boards. A device is InUse when a lock
// file of a running program names it, or when a process holds it open (as
// fuser finds them: the open files under /proc/*/fd, compared by device
// number). The processes are looked at once, on the first question.
class PortProbe {
 public:
  explicit PortProbe(std::vector<std::string> lockFolders, std::string procRoot = "/proc");
  TPortState State(const std::string& path);

 private:
  void ScanProcesses();

  std::vector<std::string> lockFolders_;
  std::string procRoot_;
  bool scanned_ = false;
  bool someUnseen_ = false;  // a process whose open files could not be read
  std::vector<dev_t> held_;  // device numbers of the character devices open somewhere
};

const char* PortStateName(TPortState state);  // "free", "in use", "no access", "missing", "unknown"

}  // namespace zecon
