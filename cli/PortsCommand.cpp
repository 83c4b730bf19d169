// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli ports: the serial devices and COM1..COM5, whether each is free.
#include "PortsCommand.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "CliContext.h"
#include "TerminalText.h"
#include "core/link/ComPort.h"
#include "core/link/SerialDevices.h"
#include "core/settings/PortPaths.h"
#include "core/text/Cp932.h"

namespace zecon::cli {

int Ports(TCliContext& c) {
  const std::vector<TSerialDevice> devices = c.Env().Devices();
  PortProbe probe(c.Env().LockFolders);
  json data = {{"devices", json::array()}, {"ports", json::array()}};
  std::ostringstream text;
  for (const TSerialDevice& d : devices) {
    const TPortState state = probe.State(d.Path);
    // What udev does not know is absent: null, as everywhere in the JSON.
    auto known = [](const std::string& value) { return value.empty() ? json(nullptr) : json(value); };
    data["devices"].push_back({{"path", d.Path},
                               {"vendor", known(d.Vendor)},
                               {"model", known(d.Model)},
                               {"serial", known(d.Serial)},
                               {"state", PortStateName(state)}});
    text << ForTerminal(d.Path) << "\t" << PortStateName(state) << "\t" << ForTerminal(d.Vendor) << "\t"
         << ForTerminal(d.Model) << "\t" << ForTerminal(d.Serial) << "\n";
  }
  for (int i = 0; i < kComPortCount; ++i) {
    const std::string name = ComPortName(i);
    // The settings file is CP932, as every text of the window.
    const std::string path = PortPath(c.Profile(), name);
    const TPortState state = probe.State(path);
    const std::string shown = SjisToUtf8(path);
    data["ports"].push_back({{"name", name}, {"path", shown}, {"state", PortStateName(state)}});
    text << name << "\t" << ForTerminal(shown) << "\t" << PortStateName(state) << "\n";
  }
  if (c.AsJson()) {
    c.Print(data);
  } else {
    c.Out() << text.str();
  }
  return kExitDone;
}

}  // namespace zecon::cli
