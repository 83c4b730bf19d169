// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: the registered buttons for Home Assistant (MQTT), LIRC
// clients (a socket that speaks lircd's protocol) and a phone's browser.
#pragma once

#include <optional>
#include <string>

namespace zecon::cli {

class TCliContext;

struct TServeOptions {
  // Each empty: from [Mqtt] of the settings.
  std::string MqttUrl, MqttCa, MqttPasswordFile, DiscoveryPrefix, NodeId, Name;
  // The lircd socket and the phone page; each unset or empty: from [Lirc]
  // and [Http] of the settings. --lirc and --lirc-listen given with no value
  // are "": the default path, lircd's port.
  std::optional<std::string> Lirc, LircListen;
  std::string Http, HttpCert, HttpKey;
  bool HttpNewToken = false;
  bool TakeOver = false;  // a service of the same node id running: take its place
};

int Serve(TCliContext& c, const TServeOptions& o);

}  // namespace zecon::cli
