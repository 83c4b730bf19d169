// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: its options and settings read, the broker's password
// found, and the service (serve/ServeLoop) run with the Home Assistant
// client (serve/MqttListener) as its listener.
#include "Runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits.h>

#include "HomeAssistant.h"
#include "TerminalText.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/registry/SignalRegistry.h"
#include "core/link/ComPort.h"
#include "core/settings/PortPaths.h"
#include "core/texts/Messages.h"
#include "serve/MqttListener.h"
#include "serve/ServeLoop.h"

namespace zecon::cli {

namespace {

constexpr std::size_t kPasswordFileLimit = 4096;

}  // namespace

int Runner::Serve() {
  const TProgramSettings::TMqtt& ini = Settings().Mqtt;
  auto either = [](const std::string& option, const std::string& setting) { return option.empty() ? setting : option; };
  const std::string urlText = either(o_.MqttUrl, ini.Url);
  if (urlText.empty()) Refuse(S("--mqtt mqtt://[USER@]HOST[:PORT] を指定して下さい"));
  std::optional<ha::TBrokerUrl> url = ha::ParseBrokerUrl(urlText);
  if (!url) Refuse(S("{} は MQTT の URL ではありません (mqtt://[USER@]HOST[:PORT])", {ForTerminal(urlText)}));
  if (url->User.empty()) url->User = ini.User;

  // The password never on the command line, where every user of the machine sees it.
  std::string password;
  const std::string passwordFile = either(o_.MqttPasswordFile, ini.PasswordFile);
  if (!passwordFile.empty()) {
    // Not through a link that another user planted in a shared folder (one
    // naming a password of theirs), as a save would not follow it either.
    if (const std::string link = RefusedLinkOnTheWayTo(passwordFile); !link.empty())
      throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {link, S(kOtherUsersSharedLinkText)})};
    try {
      password = ReadWholeFile(passwordFile, kPasswordFileLimit);
    } catch (const EFileReadError& e) {
      throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {passwordFile, ReadRefusalReason(e)})};
    }
    // Said whatever --quiet says: the password is no secret there.
    struct stat st {};
    if (::stat(passwordFile.c_str(), &st) == 0 && (st.st_mode & S_IROTH) != 0)
      *env_.Err << "zecon-cli: " << S("{} は他のユーザーも読めます (chmod o-r)", {passwordFile}) << "\n";
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  } else if (const char* fromEnvironment = std::getenv("ZECON_MQTT_PASSWORD")) {
    password = fromEnvironment;
  }

  ha::TNames names;
  names.Prefix = either(o_.DiscoveryPrefix, either(ini.DiscoveryPrefix, "homeassistant"));
  if (!ha::IsTopicWord(names.Prefix))
    Refuse(S("{} はトピックに使えません (英数字、_ と - で64文字迄)", {ForTerminal(names.Prefix)}));

  ChoosePort();
  names.NodeId = either(o_.NodeId, ini.NodeId);
  if (names.NodeId.empty()) {
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    const std::string device = portPath_.empty() ? PortPath(profile_, ComPortName(portIndex_)) : portPath_;
    names.NodeId = ha::DerivedNodeId(host, device).substr(0, 64);
  }
  if (!ha::IsTopicWord(names.NodeId))
    Refuse(S("{} はトピックに使えません (英数字、_ と - で64文字迄)", {ForTerminal(names.NodeId)}));
  names.DeviceName = either(o_.Name, SjisToUtf8(ini.Name));
  if (names.DeviceName.empty()) names.DeviceName = "ZEKU-17 " + names.NodeId;
  names.Version = ZECON_VERSION_TEXT;

  const bool dataFirst = Settings().DataFirst();
  const std::string registryPath = RegistryPath();
  TRegistry registry;
  LoadRegistry(registryPath, registry, false);

  serve::ServeLoop loop(*this, dataFirst);
  loop.Follow(registryPath, registry.Lines);
  UseTicks(loop.Ticks());
  serve::MqttListener mqtt(loop, names, url->Host + ":" + std::to_string(url->Port), lang_, loop.WaitMask());
  loop.Add(mqtt);
  mqtt.Connect(*url, password, either(o_.MqttCa, ini.CaFile), o_.TakeOver);
  loop.Run();
  mqtt.Disconnect();
  return loop.Status();
}

}  // namespace zecon::cli
