// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/PortPaths.h"

#include <sys/stat.h>

#include "core/link/ComPort.h"
#include "core/settings/ProfileFile.h"

namespace zecon {
namespace {

// Reads and writes the device path and handshake kept for each COM name in the "Ports" section of
// the profile. The path stands under the name itself and the handshake under the name with a
// suffix, so COM1 uses the keys COM1 and COM1Handshake. Reading falls back to a default for a
// missing value, and a device path can be traced back to the handshake of its COM name.
std::string HandshakeKey(const std::string& comName) { return comName + "Handshake"; }

bool IsComName(const std::string& comName) { return ComPortIndex(comName).has_value(); }

// Whether two paths lead to one device. A path that names nothing (yet) is
// only the same as its own text; opening it fails anyway.
bool SameDevice(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return a == b;
  // stat follows symbolic links, so a link and its target meet here.
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  // Two separate nodes of one character device differ in inode but share the device number.
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

}  // namespace

std::string PortPath(const ProfileFile& profile, const std::string& comName) {
  std::string fallback = DefaultDevicePath(comName);
  if (fallback.empty()) return fallback;
  // A device path may be long; the usual 255-byte value limit would cut it.
  std::string path = profile.GetPrivateProfileString("Ports", comName, fallback, 4096);
  // A key present with an empty value counts as not set.
  return path.empty() ? fallback : path;
}

THandshake PortHandshake(const ProfileFile& profile, const std::string& comName) {
  if (!IsComName(comName)) return THandshake::CtsDsr;
  std::string value = profile.GetPrivateProfileString("Ports", HandshakeKey(comName), "");
  // Only ASCII letters are folded, so "None" and "NONE" both match below whatever the locale.
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return value == "none" ? THandshake::None : THandshake::CtsDsr;
}

TPortSettings PortSettings(const ProfileFile& profile, const std::string& comName) {
  return {PortPath(profile, comName), PortHandshake(profile, comName)};
}

PosixSerialPort::Resolver PortSettingsOf(const ProfileFile& profile) {
  // The profile is captured by reference and read anew at each call, so it must outlive the
  // resolver.
  return [&profile](const std::string& comName) { return PortSettings(profile, comName); };
}

std::optional<THandshake> DeviceHandshake(const ProfileFile& profile, const std::string& devicePath) {
  // When several names lead to the device, the lowest index decides.
  for (int index = 0; index < kComPortCount; ++index) {
    const std::string comName = ComPortName(index);
    if (SameDevice(PortPath(profile, comName), devicePath)) return PortHandshake(profile, comName);
  }
  return std::nullopt;
}

bool WritePortPath(ProfileFile& profile, const std::string& comName, const std::string& path) {
  // The name is checked first, so an unknown one writes nothing and gives false.
  return IsComName(comName) && profile.WritePrivateProfileString("Ports", comName, path);
}

bool WritePortHandshake(ProfileFile& profile, const std::string& comName, THandshake handshake) {
  return IsComName(comName) && profile.WritePrivateProfileString("Ports", HandshakeKey(comName),
                                                                 handshake == THandshake::None ? "none" : "cts-dsr");
}

}  // namespace zecon
