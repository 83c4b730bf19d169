// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PortPaths.h"

#include "link/PosixSerialPort.h"
#include "settings/ProfileFile.h"

namespace zecon {

std::string PortPath(const ProfileFile& profile, const std::string& comName) {
  std::string fallback = DefaultDevicePath(comName);
  if (fallback.empty()) return fallback;
  // A device path may be long; the usual 255-byte value limit would cut it.
  std::string path = profile.GetPrivateProfileString("Ports", comName, fallback, 4096);
  return path.empty() ? fallback : path;
}

std::function<std::string(const std::string& comName)> PortPaths(const ProfileFile& profile) {
  return [&profile](const std::string& comName) { return PortPath(profile, comName); };
}

}  // namespace zecon
