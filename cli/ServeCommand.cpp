// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: its options and settings read, the broker's password
// found, and the service (serve/ServeLoop) run with the listeners asked for:
// the Home Assistant client (serve/MqttListener), the lircd socket
// (serve/LircListener) and the phone page (serve/HttpListener), all in one
// loop with one queue.
#include "ServeCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CliContext.h"
#include "core/registry/SignalRegistry.h"
#include "core/link/ComPort.h"
#include "core/settings/PortPaths.h"
#include "serve/HttpListener.h"
#include "serve/LircListener.h"
#include "HomeAssistant.h"
#include "TerminalText.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"
#include "serve/MqttListener.h"
#include "serve/ServeLoop.h"

namespace zecon::cli {

namespace {

constexpr std::size_t kPasswordFileLimit = 4096;

// Where lircd's clients look for its socket: the user's runtime folder for a
// user's service, the system's for a system service (an absolute
// $XDG_RUNTIME_DIR only, as the folder's specification reads it).
std::string DefaultLircSocket() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/lirc/lircd";
  return "/run/lirc/lircd";
}

// The broker's password from the environment, taken out of it once read:
// the environment stays readable in /proc/<pid>/environ for as long as the
// service runs, and passes on to whatever it starts.
std::string TakePasswordFromEnvironment() {
  constexpr const char* kVariable = "ZECON_MQTT_PASSWORD";
  char* value = std::getenv(kVariable);
  if (!value) return {};
  std::string password = value;
  // Removing the variable leaves its bytes where /proc reads them.
  explicit_bzero(value, password.size());
  unsetenv(kVariable);
  return password;
}

}  // namespace

int Serve(TCliContext& c, const TServeOptions& o) {
  const TProgramSettings& settings = c.Settings();
  const TProgramSettings::TMqtt& ini = settings.Mqtt;
  auto either = [](const std::string& option, const std::string& setting) { return option.empty() ? setting : option; };
  // Each listener is asked for by its option, else by its keys in the settings.
  const std::string urlText = either(o.MqttUrl, ini.Url);
  const bool lircOn = o.Lirc || o.LircListen || settings.Lirc.Socket || settings.Lirc.Listen;
  const std::string httpText = either(o.Http, settings.Http.Listen);
  if (urlText.empty() && !lircOn && httpText.empty())
    c.Refuse(c.S("--mqtt mqtt://[USER@]HOST[:PORT]、--lirc [PATH] か --http [ADDR:]PORT を指定して下さい"));

  std::optional<serve::TLircOptions> lirc;
  if (lircOn) {
    lirc.emplace();
    const std::string socket = o.Lirc ? *o.Lirc : settings.Lirc.Socket.value_or("");
    lirc->SocketPath = socket.empty() ? DefaultLircSocket() : socket;
    lirc->Listen = o.LircListen ? o.LircListen : settings.Lirc.Listen;
    lirc->Version = ZECON_VERSION_TEXT;
    lirc->Lang = c.Lang();
  }

  std::optional<serve::THttpOptions> http;
  const std::string cert = either(o.HttpCert, settings.Http.CertFile);
  const std::string key = either(o.HttpKey, settings.Http.KeyFile);
  if (httpText.empty()) {
    for (const auto& [option, given] : {std::pair{"--http-cert", !o.HttpCert.empty()},
                                        std::pair{"--http-key", !o.HttpKey.empty()},
                                        std::pair{"--http-new-token", o.HttpNewToken}})
      if (given) c.Refuse(c.S("{} は --http [ADDR:]PORT と共に指定して下さい", {option}));
  } else {
    const std::optional<serve::THttpAddress> address = serve::ParseHttpAddress(httpText);
    if (!address) c.Refuse(c.S(Japanese(TMessage::NotAnAddress), {ForTerminal(httpText)}));
    if (cert.empty() != key.empty()) c.Refuse(c.S("--http-cert と --http-key は両方指定して下さい"));
    http.emplace();
    http->Address = *address;
    http->CertFile = cert;
    http->KeyFile = key;
    http->LogLanguage = c.Lang();
  }

  // Not echoed: the refusal would show the password once more.
  if (ha::UrlHoldsPassword(urlText))
    c.Refuse(c.S("URL にパスワードは書けません。--mqtt-password-file か [Mqtt] の PasswordFile= のファイルに書いて下さい"));
  std::optional<ha::TBrokerUrl> url;
  if (!urlText.empty()) url = ha::ParseBrokerUrl(urlText);
  if (!urlText.empty() && !url)
    c.Refuse(c.S("{} は MQTT の URL ではありません (mqtt://[USER@]HOST[:PORT])", {ForTerminal(urlText)}));
  if (url && url->User.empty()) url->User = ini.User;

  // The password never on the command line, where every user of the machine sees it.
  std::string password;
  const std::string fromEnvironment = url ? TakePasswordFromEnvironment() : std::string();
  const std::string passwordFile = url ? either(o.MqttPasswordFile, ini.PasswordFile) : std::string();
  if (!passwordFile.empty()) {
    // Not through a link that another user planted in a shared folder (one
    // naming a password of theirs), as a save would not follow it either.
    if (const std::string link = RefusedLinkOnTheWayTo(passwordFile); !link.empty())
      throw TFailure{kExitFileError, c.S(Japanese(TMessage::CannotReadNamed), {link, c.S(kOtherUsersSharedLinkText)})};
    try {
      password = ReadWholeFile(passwordFile, kPasswordFileLimit);
    } catch (const EFileReadError& e) {
      throw TFailure{kExitFileError, c.S(Japanese(TMessage::CannotReadNamed), {passwordFile, c.ReadRefusalReason(e)})};
    }
    // Said whatever --quiet says: the password is no secret there.
    struct stat st {};
    if (::stat(passwordFile.c_str(), &st) == 0 && (st.st_mode & S_IROTH) != 0)
      c.Warn(c.S("{} は他のユーザーも読めます (chmod o-r)", {passwordFile}));
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  } else {
    password = fromEnvironment;
  }

  ha::TNames names;
  names.Prefix = either(o.DiscoveryPrefix, either(ini.DiscoveryPrefix, "homeassistant"));
  if (url && !ha::IsTopicWord(names.Prefix))
    c.Refuse(c.S("{} はトピックに使えません (英数字、_ と - で64文字迄)", {ForTerminal(names.Prefix)}));

  c.ChoosePort();
  names.NodeId = either(o.NodeId, ini.NodeId);
  if (url && names.NodeId.empty()) {
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    const std::string device = c.ChosenDevice();
    names.NodeId = ha::DerivedNodeId(host, device).substr(0, 64);
  }
  if (url && !ha::IsTopicWord(names.NodeId))
    c.Refuse(c.S("{} はトピックに使えません (英数字、_ と - で64文字迄)", {ForTerminal(names.NodeId)}));
  names.DeviceName = either(o.Name, SjisToUtf8(ini.Name));
  if (names.DeviceName.empty()) names.DeviceName = "ZEKU-17 " + names.NodeId;
  names.Version = ZECON_VERSION_TEXT;
  // Made before anything listens: a token that cannot be kept ends the start.
  const std::string token = http ? serve::HttpToken(o.HttpNewToken) : std::string();

  const bool dataFirst = c.Settings().DataFirst();
  const std::string registryPath = c.RegistryPath();
  TCliContext::TRegistry registry;
  c.LoadRegistry(registryPath, registry, false);

  serve::ServeLoop loop(c, dataFirst);
  loop.Follow(registryPath, registry.Lines);
  c.UseTicks(loop.Ticks());
  // The sockets first: a socket or a port another service holds ends the
  // start before the broker is told anything.
  std::unique_ptr<serve::LircListener> lircd;
  if (lirc) {
    lircd = std::make_unique<serve::LircListener>(loop, *lirc);
    loop.Add(*lircd);
    c.Note(c.S("lircd のプロトコルで待ち受けています: {}", {ForTerminal(lirc->SocketPath)}));
    if (lircd->TcpPort() != 0) {
      const std::string& listen = *lirc->Listen;
      std::string host = "127.0.0.1";
      if (!listen.empty() && listen[0] == '[')
        host = listen.substr(0, listen.find(']') + 1);
      else if (const std::size_t colon = listen.rfind(':'); colon != std::string::npos)
        host = listen.substr(0, colon);
      c.Note(c.S("lircd のプロトコルで待ち受けています: {}", {ForTerminal(host + ":" + std::to_string(lircd->TcpPort()))}));
    }
  }
  std::unique_ptr<serve::TListener> page;
  int pagePort = 0;
  if (http) {
    http->Token = token;
    serve::THttpStart start = serve::StartHttpListener(loop, *http);
    if (!start.Listener) throw TFailure{kExitRefused, start.Failure};
    page = std::move(start.Listener);
    pagePort = start.BoundPort;
    loop.Add(*page);
  }
  std::unique_ptr<serve::MqttListener> mqtt;
  if (url) {
    mqtt = std::make_unique<serve::MqttListener>(loop, names, url->Host + ":" + std::to_string(url->Port), c.Lang(),
                                                 loop.WaitMask());
    loop.Add(*mqtt);
    mqtt->Connect(*url, password, either(o.MqttCa, ini.CaFile), o.TakeOver);
  }
  if (page) {
    // The address to open, whatever --quiet says: without it the page
    // cannot be reached. On a terminal also as a code for a phone's camera.
    const std::vector<std::string> hosts = serve::HttpHostsToOpen(http->Address.Host);
    for (const std::string& host : hosts)
      *c.Env().Err << "zecon-cli: "
                << c.S("ページのアドレス: {}", {serve::HttpStartLine(host, pagePort, token, !http->CertFile.empty())})
                << "\n";
    if (c.Env().Err == &std::cerr && isatty(STDERR_FILENO))
      *c.Env().Err << serve::QrCodeText(serve::HttpStartLine(hosts.front(), pagePort, token, !http->CertFile.empty()));
    c.Env().Err->flush();
  }
  loop.Run();
  if (mqtt) mqtt->Disconnect();
  return loop.Status();
}

}  // namespace zecon::cli
