// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/ProgramSettings.h"

#include <algorithm>

#include "core/registry/RegistryFile.h"
#include "core/text/ByteText.h"

namespace zecon {

namespace {
// Paths and addresses: far longer than the 255 bytes of the other keys.
constexpr std::size_t kLongValueLimit = 4096;

std::string RecentKey(std::size_t index) { return "File" + DecimalText(static_cast<int>(index + 1)); }

// A name the window can make its current file again.
bool MayBeRecent(const std::string& fileName) {
  return !NamesNoFile(fileName) && fileName.size() <= kFileNameLimit;
}

std::vector<std::string> ReadRecentFiles(const ProfileFile& profile) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    // Two bytes past the limit, so that a longer name is seen as one.
    const std::string name = profile.GetPrivateProfileString("Recent", RecentKey(i), "", kFileNameLimit + 2);
    if (MayBeRecent(name) && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  }
  return list;
}

}  // namespace

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& fileName) {
  if (!MayBeRecent(fileName)) return list;
  list.erase(std::remove(list.begin(), list.end(), fileName), list.end());
  list.insert(list.begin(), fileName);
  if (list.size() > kRecentFileCount) list.resize(kRecentFileCount);
  return list;
}

TProgramSettings ReadProgramSettings(const ProfileFile& profile) {
  TProgramSettings s;
  const int port = profile.GetPrivateProfileInt("Com", "Port", 1);
  s.PortOutOfRange = port < 1 || port > kComPortCount;
  s.PortIndex = s.PortOutOfRange ? 0 : port - 1;

  // Read two bytes past the limit, so that a longer name is seen as one.
  s.File = profile.GetPrivateProfileString("Com", "File", "*.txt", kFileNameLimit + 2);
  if (s.File.size() > kFileNameLimit) s.File = "*.txt";

  s.Sound = StartsWith(profile.GetPrivateProfileString("Com", "Sound", "0"), "1") ? 1 : 0;
  s.FirstSend = StartsWith(profile.GetPrivateProfileString("Com", "FirstSend", "1"), "0") ? 0 : 1;
  s.FirstComment = StartsWith(profile.GetPrivateProfileString("Com", "FirstComment", "0"), "1") ? 1 : 0;

  s.MakerTv = profile.GetPrivateProfileString("Maker", "TV", "");
  s.MakerVtr = profile.GetPrivateProfileString("Maker", "VTR", "");
  s.MakerUser = profile.GetPrivateProfileString("Maker", "USER", "");

  s.FontName = profile.GetPrivateProfileString("Font", "name", "System");
  s.FontSize = profile.GetPrivateProfileString("Font", "Size", "14");

  s.FallbackPassword = profile.GetPrivateProfileString("Device", "FallbackPassword", s.FallbackPassword);
  s.RecentFiles = ReadRecentFiles(profile);

  s.Mqtt.Url = profile.GetPrivateProfileString("Mqtt", "Url", "", kLongValueLimit);
  s.Mqtt.User = profile.GetPrivateProfileString("Mqtt", "User", "", kLongValueLimit);
  s.Mqtt.PasswordFile = profile.GetPrivateProfileString("Mqtt", "PasswordFile", "", kLongValueLimit);
  s.Mqtt.CaFile = profile.GetPrivateProfileString("Mqtt", "CaFile", "", kLongValueLimit);
  s.Mqtt.DiscoveryPrefix = profile.GetPrivateProfileString("Mqtt", "DiscoveryPrefix", "", kLongValueLimit);
  s.Mqtt.NodeId = profile.GetPrivateProfileString("Mqtt", "NodeId", "", kLongValueLimit);
  s.Mqtt.Name = profile.GetPrivateProfileString("Mqtt", "Name", "", kLongValueLimit);

  // A value never holds a line break: the default tells a missing key from
  // one that is there with no value.
  const auto present = [&](const char* section, const char* key) -> std::optional<std::string> {
    std::string value = profile.GetPrivateProfileString(section, key, "\n", kLongValueLimit);
    if (value == "\n") return std::nullopt;
    return value;
  };
  s.Lirc.Socket = present("Lirc", "Socket");
  s.Lirc.Listen = present("Lirc", "Listen");
  s.Http.Listen = profile.GetPrivateProfileString("Http", "Listen", "", kLongValueLimit);
  s.Http.CertFile = profile.GetPrivateProfileString("Http", "CertFile", "", kLongValueLimit);
  s.Http.KeyFile = profile.GetPrivateProfileString("Http", "KeyFile", "", kLongValueLimit);
  return s;
}

void WriteExitSettings(ProfileFile& profile, const TProgramSettings& s) {
  std::vector<ProfileEntry> entries{
      {"Com", "Port", DecimalText(s.PortIndex + 1)},
      {"Maker", "TV", s.MakerTv},
      {"Maker", "VTR", s.MakerVtr},
      {"Maker", "USER", s.MakerUser},
      {"Com", "File", s.File},
      {"Com", "Sound", DecimalText(s.Sound)},
      {"Com", "FirstSend", DecimalText(s.FirstSend)},
      {"Com", "FirstComment", DecimalText(s.FirstComment)},
  };
  // Written whole, the keys past the list emptied, only when it changed.
  if (s.RecentFiles != ReadRecentFiles(profile)) {
    for (std::size_t i = 0; i < kRecentFileCount; ++i)
      entries.push_back({"Recent", RecentKey(i), i < s.RecentFiles.size() ? s.RecentFiles[i] : std::string()});
  }
  profile.WriteProfileEntries(entries);
}

}  // namespace zecon
