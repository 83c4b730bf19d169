// SPDX-License-Identifier: GPL-3.0-or-later
#include "HomeAssistant.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <set>

#include "actions/EntryList.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/ButtonEntry.h"
#include "core/remote/PanelCaptions.h"
#include "core/text/Cp932.h"

namespace zecon::cli::ha {

namespace {

using nlohmann::json;

// Builds the MQTT topics and JSON discovery configs for Home Assistant from registry lines and a
// TNames, without any network or file access. ButtonEntities turns the lines into entities;
// ButtonConfig, ClockConfig and ResultConfig then each extend the JSON of Common and serialize it
// with Dump. A config takes its availability, command or state topic from the same functions the
// header offers to callers, so the two cannot drift apart. The prefix and node id go into topics
// as they are, so they have to be valid topic words beforehand.
bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Base(const TNames& names) { return "zecon/" + names.NodeId; }

// The unit's maker is not known to the program: no manufacturer is claimed.
json Device(const TNames& names) {
  return {{"identifiers", json::array({"zecon-" + names.NodeId})},
          {"name", names.DeviceName},
          {"model", "ZEKU-17"},
          {"sw_version", names.Version}};
}

// What every config carries: the device, the program that announced it and
// the availability. `domain` is the entity's platform ("button", "sensor").
json Common(const TNames& names, std::string_view domain, std::string_view objectId, const std::string& name) {
  return {{"name", name},
          {"unique_id", "zecon-" + names.NodeId + "-" + std::string(objectId)},
          {"default_entity_id", std::string(domain) + "." + EntitySlug("zecon_" + names.NodeId + "_" + std::string(objectId))},
          {"availability_topic", AvailabilityTopic(names)},
          {"payload_available", kOnline},
          {"payload_not_available", kOffline},
          {"device", Device(names)},
          {"o", {{"name", "ZeCon"}, {"sw", names.Version}}}};
}

// With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
// would throw out of the config functions.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string EntitySlug(std::string_view text) {
  std::string slug;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAlnum(c)) {
      slug += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (!slug.empty() && slug.back() != '_') {
      slug += '_';
    }
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  return slug;
}

std::string TopicLevel(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string level;
  for (const char ch : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative, and the shift below would index
    // before kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (IsAlnum(c)) {
      level += ch;
    } else {
      // "A/b" becomes "A_2Fb". The underscore is escaped too, as "_5F", so a text that already
      // contains "_2F" cannot pass for an escaped slash.
      level += '_';
      level += kHex[c >> 4];
      level += kHex[c & 15];
    }
  }
  return level;
}

bool IsTopicWord(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsAlnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

std::string DerivedNodeId(std::string_view host, std::string_view device) {
  // Host "pi" and device "/dev/ttyUSB0" give "pi_ttyUSB0"; a device without a slash is used whole.
  const std::size_t slash = device.rfind('/');
  if (slash != std::string_view::npos) device.remove_prefix(slash + 1);
  std::string id = std::string(host) + "_" + std::string(device);
  for (char& ch : id)
    if (!IsAlnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-') ch = '-';
  return id;
}

std::optional<TBrokerUrl> ParseBrokerUrl(std::string_view url) {
  TBrokerUrl broker;
  if (url.rfind("mqtts://", 0) == 0) {
    broker.Tls = true;
    broker.Port = 8883;
    url.remove_prefix(8);
  } else if (url.rfind("mqtt://", 0) == 0) {
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  // The slash has to go before the split below, or it would end up in the port or the host and
  // have the URL refused.
  if (!url.empty() && url.back() == '/') url.remove_suffix(1);
  // The last "@" separates the user, so a user name may itself contain one: "a@b@host" gives user
  // "a@b". An "@" with nothing before it is refused.
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) {
    broker.User = url.substr(0, at);
    if (broker.User.empty()) return std::nullopt;
    url.remove_prefix(at + 1);
  }
  std::string_view port;
  // The brackets keep the colons of the address apart from the one before the port: "[::1]:1884"
  // gives host "::1" and port "1884".
  if (!url.empty() && url.front() == '[') {  // [IPv6]
    const std::size_t close = url.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    broker.Host = url.substr(1, close - 1);
    url.remove_prefix(close + 1);
    if (!url.empty() && url.front() != ':') return std::nullopt;
    if (!url.empty()) port = url.substr(1);
  } else {
    // An IPv6 address without brackets does not get through: "fe80::1" splits into host "fe80" and
    // port ":1", which fails the digit check, and "::1" leaves the host empty.
    const std::size_t colon = url.find(':');
    broker.Host = url.substr(0, colon);
    if (colon != std::string_view::npos) port = url.substr(colon + 1);
    if (colon != std::string_view::npos && port.empty()) return std::nullopt;
  }
  if (broker.Host.empty() || broker.Host.find_first_of("/?#@ ") != std::string::npos) return std::nullopt;
  // Catches the control bytes that the set above does not list, such as a tab or a line break.
  for (const char c : broker.Host)
    if (static_cast<unsigned char>(c) < 0x21) return std::nullopt;
  if (!port.empty()) {
    // At most five digits keep std::stoi from overflowing; the range check after it then refuses 0
    // and 65536 to 99999. Without a port, the default of the scheme stays.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    broker.Port = std::stoi(std::string(port));
    if (broker.Port < 1 || broker.Port > 65535) return std::nullopt;
  }
  return broker;
}

bool UrlHoldsPassword(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  url.remove_prefix(scheme + 3);
  const std::size_t at = url.rfind('@');
  return at != std::string_view::npos && url.substr(0, at).find(':') != std::string_view::npos;
}

std::string AvailabilityTopic(const TNames& names) { return Base(names) + "/availability"; }
std::string ResultTopic(const TNames& names) { return Base(names) + "/result"; }
std::string UnitTopic(const TNames& names) { return Base(names) + "/unit"; }
std::string CommandTopic(const TNames& names, std::string_view objectId) {
  return Base(names) + "/" + std::string(objectId) + "/press";
}
std::string LearnTopic(const TNames& names) { return Base(names) + "/learn"; }
std::string LearnTargetTopic(const TNames& names) { return Base(names) + "/" + std::string(kLearnTargetObjectId); }
std::string LearnTargetCommandTopic(const TNames& names) { return LearnTargetTopic(names) + "/set"; }

std::optional<TLearnAsked> ParseLearnRequest(std::string_view text) {
  const json asked = json::parse(text, nullptr, false);
  if (!asked.is_object()) return std::nullopt;
  TLearnAsked learn;
  const auto maker = asked.find("maker"), category = asked.find("category"), number = asked.find("number");
  if (maker == asked.end() || !maker->is_string() || category == asked.end() || !category->is_string() ||
      number == asked.end() || !number->is_number_integer())
    return std::nullopt;
  learn.Maker = maker->get<std::string>();
  learn.Category = category->get<std::string>();
  const auto n = number->get<long long>();
  if (n < 1 || n > 99) return std::nullopt;
  learn.Number = static_cast<int>(n);
  if (const auto comment = asked.find("comment"); comment != asked.end()) {
    if (!comment->is_string()) return std::nullopt;
    learn.Comment = comment->get<std::string>();
  }
  if (const auto wait = asked.find("wait"); wait != asked.end()) {
    if (!wait->is_number_integer()) return std::nullopt;
    const auto seconds = wait->get<long long>();
    if (seconds < 0 || seconds > kLongestLearnWait) return std::nullopt;
    learn.WaitSeconds = static_cast<int>(seconds);
  }
  return learn;
}

std::optional<TLearnAsked> ParseLearnTarget(std::string_view text) {
  // Words apart at spaces; the comment is the rest, as typed.
  auto word = [&text]() {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view w = text.substr(0, end);
    text.remove_prefix(end);
    return w;
  };
  TLearnAsked learn;
  learn.Maker = word();
  learn.Category = word();
  const std::string_view number = word();
  if (learn.Maker.empty() || learn.Category.empty() || number.empty() || number.size() > 2 ||
      number.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  learn.Number = std::stoi(std::string(number));
  if (learn.Number < 1) return std::nullopt;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  learn.Comment = text;
  return learn;
}

std::string BirthTopic(const TNames& names) { return names.Prefix + "/status"; }
std::string OwnConfigsFilter(const TNames& names) { return names.Prefix + "/+/" + names.NodeId + "/+/config"; }
bool IsOwnConfigTopic(const TNames& names, std::string_view topic) {
  // <prefix>/<component>/<node>/<object id>/config, each level without "/".
  const std::string head = names.Prefix + "/";
  if (topic.substr(0, head.size()) != head) return false;
  topic.remove_prefix(head.size());
  const std::size_t slash = topic.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  topic.remove_prefix(slash + 1);
  const std::string node = names.NodeId + "/";
  if (topic.substr(0, node.size()) != node) return false;
  topic.remove_prefix(node.size());
  const std::string_view tail = "/config";
  return topic.size() > tail.size() && topic.substr(topic.size() - tail.size()) == tail &&
         topic.substr(0, topic.size() - tail.size()).find('/') == std::string_view::npos;
}

std::string TButtonEntity::ObjectId() const {
  // "-" is never part of an escaped level, so the three parts stay apart.
  return TopicLevel(Maker) + "-" + TopicLevel(Category) + "-" + std::to_string(Number);
}

std::vector<TButtonEntity> ButtonEntities(const std::vector<std::string>& lines, bool dataFirst) {
  std::vector<TButtonEntity> buttons;
  std::set<std::string> seen;
  for (const TListedEntry& listed : ListEntries(lines)) {
    const EntryLine& entry = listed.Words;
    // A hand-made number word, or a number the panel lacks: no press reaches it.
    if (!listed.Pressable || !seen.insert(std::string(entry.Key())).second) continue;
    TButtonEntity b;
    b.Maker = entry.Maker();
    b.Category = entry.Category();
    b.Number = *listed.Number;
    const std::string& caption = listed.Caption;
    std::string comment;
    if (const auto found = FindButtonEntry(lines, entry.Key(), dataFirst)) comment = EntryLine(lines[*found]).Comment();
    // The registry's word for no comment.
    if (comment == kNoComment) comment.clear();
    std::string name = SjisToUtf8(b.Maker) + " " + SjisToUtf8(b.Category);
    if (!caption.empty()) name += " " + SjisToUtf8(caption);
    // A user button's caption is a comment already.
    if (!comment.empty() && comment != caption) name += " " + SjisToUtf8(comment);
    b.Name = std::move(name);
    buttons.push_back(std::move(b));
  }
  return buttons;
}

TConfig ButtonConfig(const TNames& names, const TButtonEntity& button) {
  const std::string id = button.ObjectId();
  json j = Common(names, "button", id, button.Name);
  j["command_topic"] = CommandTopic(names, id);
  j["payload_press"] = kPressPayload;
  return {names.Prefix + "/button/" + names.NodeId + "/" + id + "/config", Dump(j)};
}

namespace {

// A button of the device's own (not one of the registry's): a setting of the
// device page, as Home Assistant groups them.
TConfig DeviceButtonConfig(const TNames& names, std::string_view objectId, const char* name, const char* icon) {
  json j = Common(names, "button", objectId, name);
  j["entity_category"] = "config";
  j["command_topic"] = CommandTopic(names, objectId);
  j["payload_press"] = kPressPayload;
  j["icon"] = icon;
  return {names.Prefix + "/button/" + names.NodeId + "/" + std::string(objectId) + "/config", Dump(j)};
}

}  // namespace

TConfig ClockConfig(const TNames& names) {
  return DeviceButtonConfig(names, kClockObjectId, "Set clock from PC", "mdi:clock-edit-outline");
}

TConfig ResultConfig(const TNames& names) {
  json j = Common(names, "sensor", "result", "Last exchange");
  j["entity_category"] = "diagnostic";
  j["state_topic"] = ResultTopic(names);
  j["icon"] = "mdi:remote";
  return {names.Prefix + "/sensor/" + names.NodeId + "/result/config", Dump(j)};
}

TConfig UnitConfig(const TNames& names) {
  // Its availability is the service's, as every entity's: the buttons stay
  // pressable while the unit does not answer, so that a press can find it back.
  json j = Common(names, "binary_sensor", "unit", "Unit answers");
  j["device_class"] = "connectivity";
  j["entity_category"] = "diagnostic";
  j["state_topic"] = UnitTopic(names);
  j["payload_on"] = kOn;
  j["payload_off"] = kOff;
  return {names.Prefix + "/binary_sensor/" + names.NodeId + "/unit/config", Dump(j)};
}

TConfig LearnTargetConfig(const TNames& names) {
  json j = Common(names, "text", kLearnTargetObjectId, "Button to learn");
  j["entity_category"] = "config";
  j["command_topic"] = LearnTargetCommandTopic(names);
  j["state_topic"] = LearnTargetTopic(names);
  // MAKER CATEGORY NUMBER [COMMENT], checked before it is sent.
  j["pattern"] = "^ *[^ ]+ +(TV1|TV2|VTR1|VTR2|USER) +[0-9]{1,2}( .*)?$";
  j["max"] = 255;
  j["icon"] = "mdi:remote-tv";
  return {names.Prefix + "/text/" + names.NodeId + "/" + std::string(kLearnTargetObjectId) + "/config", Dump(j)};
}

TConfig LearnButtonConfig(const TNames& names) {
  return DeviceButtonConfig(names, kLearnObjectId, "学習", "mdi:record-rec");
}

// From 1 the waits run 2, 4, 8, 16, then 30, as 32 is cut to the limit, and stay there. An input
// of 0 gives 1, so the wait never sticks at zero.
int NextReconnectDelay(int seconds) { return std::clamp(seconds * 2, kFirstReconnectDelay, kLongestReconnectDelay); }

}  // namespace zecon::cli::ha
