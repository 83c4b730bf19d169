// The serial devices of this machine, as udev knows them, and whether each is
// free: what "zecon-cli ports" lists beside the COM1..COM5 of ZeCon.ini.
#pragma once

#include <string>
#include <vector>

namespace zecon::cli {

enum class TPortState { Free, InUse, NoAccess, Missing };

struct TSerialDevice {
  std::string Path;                  // /dev/ttyUSB0
  std::string Vendor, Model, Serial; // of the adapter, empty when udev does not say
  TPortState State = TPortState::Free;
};

// The tty devices udev lists that stand for a piece of hardware (a device
// with a parent: the built-in UARTs and USB adapters, not the virtual
// consoles), in path order.
std::vector<TSerialDevice> SerialDevices();

// Whether the device could be taken now: a program holding it (a lock file of
// a running program, TIOCEXCL or a flock) makes it InUse. The device is
// opened without waiting and closed at once; nothing on it is changed.
TPortState ProbePort(const std::string& path, const std::vector<std::string>& lockFolders);

const char* PortStateName(TPortState state);  // "free", "in use", "no access", "missing"

}  // namespace zecon::cli
