// SPDX-License-Identifier: GPL-3.0-or-later
// Which device each COM name means and how its line is handshaken, section
// [Ports] of the settings file: COM1..COM5 name a device each (otherwise
// /dev/ttyS0..4), and COM1Handshake..COM5Handshake=none turns off the wait for
// CTS and DSR on that port ("cts-dsr", or no key, keeps it).
#pragma once

#include <optional>
#include <string>

#include "core/link/PosixSerialPort.h"

namespace zecon {

class ProfileFile;

// The device path for "COM1".."COM5"; empty for any other name.
std::string PortPath(const ProfileFile& profile, const std::string& comName);

// The handshake of "COM1".."COM5": None only for the value "none" (in any
// case), so that a missing or mistyped value keeps the line as it always was.
THandshake PortHandshake(const ProfileFile& profile, const std::string& comName);

// The device and the handshake of "COM1".."COM5" as one value.
TPortSettings PortSettings(const ProfileFile& profile, const std::string& comName);
// PortSettings as the serial port's resolver: read once at each open, so an
// edited [Ports] section counts from the next session on. The profile must
// outlive the resolver.
PosixSerialPort::Resolver PortSettingsOf(const ProfileFile& profile);

// The handshake of the device at `devicePath`, named by its path rather than
// a COM name: that of the first of COM1..COM5 whose device is the same one
// (the same file through any link, or another node of the same character
// device), so that a setting made for the port holds however the device is
// named. Nothing when none of them is that device.
std::optional<THandshake> DeviceHandshake(const ProfileFile& profile, const std::string& devicePath);

// Write one key of [Ports] at once, as the 環境 page's choices do; false when
// the name is none of COM1..COM5 or the file cannot be written.
bool WritePortPath(ProfileFile& profile, const std::string& comName, const std::string& path);
bool WritePortHandshake(ProfileFile& profile, const std::string& comName, THandshake handshake);

}  // namespace zecon
