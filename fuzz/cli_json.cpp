// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli's --json output over outside texts: the unit's information reply
// (info, timer get), its learned signal (learn --register) and the serial
// devices and port paths (ports). The first byte picks the command, the rest
// is the outside text. Building the JSON must never throw, and what a
// successful command prints must parse as JSON.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CliHarness.h"

namespace {

std::vector<std::string> Parts(const std::string& bytes, std::size_t count) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (parts.size() + 1 < count && at <= bytes.size()) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    parts.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  parts.push_back(at < bytes.size() ? bytes.substr(at) : std::string());
  parts.resize(count);
  return parts;
}

// A path that stays in the scratch folder and names nothing there.
std::string Nowhere(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\r' || c == '\n') c = '_';
  return "none-" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  FakeUnit unit;
  CliOutcome outcome;
  switch (data[0] % 4) {
    case 0:
      unit.InfoReply = text;
      outcome = RunInScratch({"info", "--json"}, unit);
      break;
    case 1:
      unit.InfoReply = text;
      outcome = RunInScratch({"timer", "get", "--json"}, unit);
      break;
    case 2:
      unit.SignalReply = text;
      outcome = RunInScratch({"learn", "--json", "--register", "SONY", "TV1", "3"}, unit);
      break;
    default: {
      const std::vector<std::string> parts = Parts(text, 5);
      zecon::TSerialDevice device;
      device.Path = Nowhere(parts[0]);
      device.Vendor = parts[1];
      device.Model = parts[2];
      device.Serial = parts[3];
      outcome = RunInScratch({"ports", "--json", "--config", "ports.ini"}, unit, {device},
                             {{"ports.ini", "[Ports]\r\nCOM1=" + Nowhere(parts[4]) + "\r\n"}});
      break;
    }
  }
  if (outcome.Status == 0 && !nlohmann::json::accept(outcome.Out)) __builtin_trap();
  return 0;
}
