// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/SerialDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/link/DeviceLock.h"

namespace zecon {
namespace {

// Lists the hardware tty devices udev knows and judges whether a given device path could be taken
// now. The listing walks udev's tty subsystem and returns entries sorted by path, with State left
// at its default; the verdict comes separately from PortProbe. A probe checks the path itself
// first, then lock files, then the device numbers gathered from /proc. That gathered set is kept
// for the probe's lifetime, so a fresh view of the processes needs a new probe.
struct UdevFree {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

// udev returns null for a property that is not set; constructing a std::string from null is
// undefined, so it becomes "".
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

// Where udev names serial devices by their maker, model and serial number.
constexpr const char* kStableFolder = "/dev/serial/by-id/";

}  // namespace

// Joins with a space only when both parts are known: "ACME" and "X1" give "ACME X1", while either
// alone comes back without a stray space.
std::string TSerialDevice::AdapterName() const {
  if (Vendor.empty()) return Model;
  return Model.empty() ? Vendor : Vendor + " " + Model;
}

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
    // A device unplugged since the scan yields null here and is skipped.
    if (!device) continue;
    // Virtual terminals and pseudo-terminals have no parent device.
    if (udev_device_get_parent(device.get()) == nullptr) continue;
    const char* node = udev_device_get_devnode(device.get());
    if (node == nullptr) continue;
    TSerialDevice found;
    found.Path = node;
    found.Vendor = FirstProperty(device.get(), {"ID_VENDOR_FROM_DATABASE", "ID_VENDOR_ENC", "ID_VENDOR"});
    found.Model = FirstProperty(device.get(), {"ID_MODEL_FROM_DATABASE", "ID_MODEL_ENC", "ID_MODEL"});
    found.Serial = FirstProperty(device.get(), {"ID_SERIAL_SHORT"});
    for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device.get()); link != nullptr;
         link = udev_list_entry_get_next(link)) {
      const std::string name = udev_list_entry_get_name(link);
      // rfind with position 0 can match only at the start, so this is a prefix test.
      if (name.rfind(kStableFolder, 0) == 0) {
        found.StableName = name;
        break;
      }
    }
    devices.push_back(std::move(found));
  }
  // The order is by characters, not by number: /dev/ttyUSB10 comes before /dev/ttyUSB2.
  std::sort(devices.begin(), devices.end(),
            [](const TSerialDevice& a, const TSerialDevice& b) { return a.Path < b.Path; });
  return devices;
}

PortProbe::PortProbe(std::vector<std::string> lockFolders, std::string procRoot)
    : lockFolders_(std::move(lockFolders)), procRoot_(std::move(procRoot)) {}

void PortProbe::ScanProcesses() {
  scanned_ = true;
  // Where /proc hides the processes of other users (hidepid), they are not
  // even listed: process 1 always runs.
  struct stat init {};
  if (geteuid() != 0 && stat((procRoot_ + "/1").c_str(), &init) != 0) someUnseen_ = true;
  DIR* processes = opendir(procRoot_.c_str());
  if (processes == nullptr) {
    someUnseen_ = true;
    return;
  }
  while (const dirent* process = readdir(processes)) {
    const char* name = process->d_name;
    // Only all-digit names are process ids: "1234" passes, "self" does not.
    if (*name == '\0' || std::strspn(name, "0123456789") != std::strlen(name)) continue;
    const std::string fdFolder = procRoot_ + "/" + name + "/fd";
    DIR* fds = opendir(fdFolder.c_str());
    if (fds == nullptr) {
      // Gone since the listing: it holds nothing any more.
      if (errno != ENOENT && errno != ESRCH) someUnseen_ = true;
      continue;
    }
    while (const dirent* fd = readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      // Through the link to what is open, without opening it.
      struct stat open {};
      // Flag 0 makes fstatat follow the link. A descriptor closed in the meantime fails and is
      // skipped. Duplicates in held_ do no harm to the search.
      if (fstatat(dirfd(fds), fd->d_name, &open, 0) == 0 && S_ISCHR(open.st_mode)) held_.push_back(open.st_rdev);
    }
    closedir(fds);
  }
  closedir(processes);
  // State looks numbers up with binary_search, which needs sorted input.
  std::sort(held_.begin(), held_.end());
}

// The cheap checks on the path come first, so the process scan runs only for a device that is
// accessible and not locked.
TPortState PortProbe::State(const std::string& path) {
  struct stat device {};
  if (stat(path.c_str(), &device) != 0) return errno == EACCES ? TPortState::NoAccess : TPortState::Missing;
  if (!S_ISCHR(device.st_mode)) return TPortState::Missing;
  // AT_EACCESS tests the effective ids, the ones an open would be judged by.
  if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) return TPortState::NoAccess;
  if (RunningLockHolder(path, lockFolders_)) return TPortState::InUse;
  if (!scanned_) ScanProcesses();
  // stat followed any symbolic link, so a by-id name and its ttyUSB node compare equal here. This
  // process is scanned too, so a device it holds itself counts as in use.
  if (std::binary_search(held_.begin(), held_.end(), device.st_rdev)) return TPortState::InUse;
  return someUnseen_ ? TPortState::Unknown : TPortState::Free;
}

const char* PortStateName(TPortState state) {
  switch (state) {
    case TPortState::Free: return "free";
    case TPortState::InUse: return "in use";
    case TPortState::NoAccess: return "no access";
    case TPortState::Missing: return "missing";
    case TPortState::Unknown: return "unknown";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace zecon
