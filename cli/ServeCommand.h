// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: the registered buttons as Home Assistant buttons over MQTT.
#pragma once

#include <string>

namespace zecon::cli {

class TCliContext;

// Each empty: from [Mqtt] of the settings.
struct TServeOptions {
  std::string MqttUrl, MqttCa, MqttPasswordFile, DiscoveryPrefix, NodeId, Name;
};

int Serve(TCliContext& c, const TServeOptions& o);

}  // namespace zecon::cli
