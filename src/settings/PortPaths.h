// SPDX-License-Identifier: GPL-3.0-or-later
// Which device each COM name means: the settings file may name one per port in
// section [Ports] (keys COM1..COM5); otherwise COM1..COM5 are /dev/ttyS0..4.
#pragma once

#include <functional>
#include <string>

namespace zecon {

class ProfileFile;

// The device path for "COM1".."COM5"; empty for any other name.
std::string PortPath(const ProfileFile& profile, const std::string& comName);

// PortPath as a resolver for the serial port. The settings are read at each
// open, so an edited [Ports] section counts from the next session on. The
// profile must outlive the resolver.
std::function<std::string(const std::string& comName)> PortPaths(const ProfileFile& profile);

}  // namespace zecon
