// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/ProgramSettings.h"

#include "core/registry/RegistryFile.h"
#include "core/text/ByteText.h"

namespace zecon {

namespace {
// Paths and addresses: far longer than the 255 bytes of the other keys.
constexpr std::size_t kLongValueLimit = 4096;
}  // namespace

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
  profile.WriteProfileEntries({
      {"Com", "Port", DecimalText(s.PortIndex + 1)},
      {"Maker", "TV", s.MakerTv},
      {"Maker", "VTR", s.MakerVtr},
      {"Maker", "USER", s.MakerUser},
      {"Com", "File", s.File},
      {"Com", "Sound", DecimalText(s.Sound)},
      {"Com", "FirstSend", DecimalText(s.FirstSend)},
      {"Com", "FirstComment", DecimalText(s.FirstComment)},
  });
}

}  // namespace zecon
