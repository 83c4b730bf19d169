/*
 * Asks libudev for the tty devices that have a parent and a node, and tests whether a given path
 * can be taken at the moment. SerialDevices reads udev alone and opens no port, so each State
 * stays at its default, Free. The real state comes from ProbePort, which opens the path, tries a
 * flock and then the lock files, and closes it again. PortStateName turns that state into a fixed
 * word.
 */
#include "Ports.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "link/DeviceLock.h"

namespace zecon::cli {
namespace {

// One deleter for three udev types, each overload dropping the reference its unique_ptr holds.
// SerialDevices declares the context first, so it is released last.
struct UdevFree {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

std::string Property(udev_device* device, const char* name) {
  const char* value = udev_device_get_property_value(device, name);
  return value ? value : "";
}

// The first of the properties that is set.
std::string FirstProperty(udev_device* device, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::string value = Property(device, name);
    if (!value.empty()) return value;
  }
  return "";
}

}  // namespace

std::vector<TSerialDevice> SerialDevices() {
  std::vector<TSerialDevice> devices;
  std::unique_ptr<udev, UdevFree> context(udev_new());
  if (!context) return devices;
  std::unique_ptr<udev_enumerate, UdevFree> listing(udev_enumerate_new(context.get()));
  if (!listing) return devices;
  udev_enumerate_add_match_subsystem(listing.get(), "tty");
  udev_enumerate_scan_devices(listing.get());
  for (udev_list_entry* entry = udev_enumerate_get_list_entry(listing.get()); entry != nullptr;
       entry = udev_list_entry_get_next(entry)) {
    std::unique_ptr<udev_device, UdevFree> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!device) continue;
    // Virtual terminals and pseudo-terminals have no parent device.
    if (udev_device_get_parent(device.get()) == nullptr) continue;
    const char* node = udev_device_get_devnode(device.get());
    if (node == nullptr) continue;
    TSerialDevice found;
    found.Path = node;
    // The order is the preference: the hardware database's name, then the encoded one, then the
    // plain one.
    found.Vendor = FirstProperty(device.get(), {"ID_VENDOR_FROM_DATABASE", "ID_VENDOR_ENC", "ID_VENDOR"});
    found.Model = FirstProperty(device.get(), {"ID_MODEL_FROM_DATABASE", "ID_MODEL_ENC", "ID_MODEL"});
    found.Serial = FirstProperty(device.get(), {"ID_SERIAL_SHORT"});
    devices.push_back(std::move(found));
  }
  std::sort(devices.begin(), devices.end(),
            [](const TSerialDevice& a, const TSerialDevice& b) { return a.Path < b.Path; });
  return devices;
}

TPortState ProbePort(const std::string& path, const std::vector<std::string>& lockFolders) {
  // O_NONBLOCK keeps the open from waiting for a carrier; O_NOCTTY keeps the device from becoming
  // the controlling terminal.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // EBUSY is what a tty held with TIOCEXCL answers. An errno not named here, such as ENOENT,
    // counts as Missing.
    switch (errno) {
      case EBUSY: return TPortState::InUse;
      case EACCES:
      case EPERM: return TPortState::NoAccess;
      default: return TPortState::Missing;
    }
  }
  TPortState state = TPortState::Free;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    state = TPortState::InUse;
  } else {
    DeviceLock lock;
    if (!lock.Acquire(path, lockFolders)) state = TPortState::InUse;
    flock(fd, LOCK_UN);
  }
  close(fd);
  return state;
}

const char* PortStateName(TPortState state) {
  switch (state) {
    case TPortState::Free: return "free";
    case TPortState::InUse: return "in use";
    case TPortState::NoAccess: return "no access";
    case TPortState::Missing: return "missing";
  }
  return "";
}

}  // namespace zecon::cli
