// SPDX-License-Identifier: GPL-3.0-or-later
// What `zecon-cli serve` tells Home Assistant over MQTT: the topics, the node
// id and the discovery configs, as pure functions that need no broker.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon::cli::ha {

// A topic level of any bytes (a maker may hold any CP932 byte): letters and
// digits stay, every other byte becomes "_" and its two hex digits, so that no
// "+", "#" or "/" reaches a topic and two texts never share a level.
std::string TopicLevel(std::string_view bytes);

// The part after the domain of an entity id Home Assistant accepts: ASCII
// letters lowered and digits; every run of other bytes one "_", none at the
// ends ("zecon_desk_Acme-TV2-1" is "zecon_desk_acme_tv2_1").
std::string EntitySlug(std::string_view text);

// True for a word that may stand as a topic level as it is: 1 to 64 letters,
// digits, "_" or "-". A node id or discovery prefix the user gives must be one.
bool IsTopicWord(std::string_view text);

// The node id when none is given: the host name and the port's device (its
// last path part), every byte other than a letter, digit, "_" or "-" as "-".
// Stable across restarts; two units on one host have two devices.
std::string DerivedNodeId(std::string_view host, std::string_view device);

// mqtt://[USER@]HOST[:PORT] or mqtts://...; nullopt for anything else.
struct TBrokerUrl {
  bool Tls = false;
  std::string User, Host;
  int Port = 1883;
  bool operator==(const TBrokerUrl&) const = default;
};
std::optional<TBrokerUrl> ParseBrokerUrl(std::string_view url);
// True when the URL's user part holds a password (mqtt://USER:PASSWORD@HOST),
// which every user of the machine would read on the command line or in the
// settings: it is refused, never taken for a user name.
bool UrlHoldsPassword(std::string_view url);

inline constexpr std::string_view kPressPayload = "PRESS";
inline constexpr std::string_view kOnline = "online";
inline constexpr std::string_view kOffline = "offline";
inline constexpr std::string_view kOn = "ON";
inline constexpr std::string_view kOff = "OFF";

struct TNames {
  std::string Prefix = "homeassistant";  // the discovery prefix
  std::string NodeId;
  std::string DeviceName;  // UTF-8
  std::string Version;
};

// zecon/<node>/...: the service's own topics.
std::string AvailabilityTopic(const TNames& names);
std::string ResultTopic(const TNames& names);
// Whether the unit answered its last exchange: kOn or kOff.
std::string UnitTopic(const TNames& names);
std::string CommandTopic(const TNames& names, std::string_view objectId);
// <prefix>/+/<node>/+/config: every discovery config of the node, and
// whether a topic is one of them.
std::string OwnConfigsFilter(const TNames& names);
bool IsOwnConfigTopic(const TNames& names, std::string_view topic);
// <prefix>/status, where Home Assistant says it has (re)started.
std::string BirthTopic(const TNames& names);

// A registered button as Home Assistant shows it.
struct TButtonEntity {
  std::string Maker, Category;  // CP932, as the registry holds them
  int Number = 0;
  std::string Name;  // UTF-8: maker, category, the panel's caption, the entry's comment
  std::string ObjectId() const;
  bool operator==(const TButtonEntity&) const = default;
};

// One entity per button of the registry's lines (in the registry's order)
// that a press of the panel can reach, named after the entry that press
// sends (FirstSend: `dataFirst`).
std::vector<TButtonEntity> ButtonEntities(const std::vector<std::string>& lines, bool dataFirst);

inline constexpr std::string_view kClockObjectId = "clock";
// The learning's entities: the button to learn into (a text), and 学習 (a
// button) that starts the learning into it.
inline constexpr std::string_view kLearnObjectId = "learn";
inline constexpr std::string_view kLearnTargetObjectId = "learn-button";

// zecon/<node>/learn: a learning asked for by a script, a JSON object
// {"maker": M, "category": C, "number": N, "comment": T, "wait": S}, comment
// and wait optional.
std::string LearnTopic(const TNames& names);
// The text's value, retained (zecon/<node>/learn-button), and where Home
// Assistant sets it (.../set).
std::string LearnTargetTopic(const TNames& names);
std::string LearnTargetCommandTopic(const TNames& names);

// The seconds a learning waits for the remote when not told, and the most
// it may be told.
inline constexpr int kLearnWaitSeconds = 10;
inline constexpr int kLongestLearnWait = 120;
struct TLearnAsked {
  std::string Maker, Category;  // UTF-8
  int Number = 0;
  std::string Comment;
  int WaitSeconds = kLearnWaitSeconds;
  bool operator==(const TLearnAsked&) const = default;
};
// The learn topic's JSON; nullopt for anything else (the fields' kinds
// wrong, a wait out of 0 to kLongestLearnWait, a number out of 1 to 99).
std::optional<TLearnAsked> ParseLearnRequest(std::string_view json);
// The text's "MAKER CATEGORY NUMBER [COMMENT]"; nullopt for anything else.
std::optional<TLearnAsked> ParseLearnTarget(std::string_view text);

// A discovery config: its topic and its (retained) payload.
struct TConfig {
  std::string Topic, Payload;
};
TConfig ButtonConfig(const TNames& names, const TButtonEntity& button);
TConfig ClockConfig(const TNames& names);
TConfig ResultConfig(const TNames& names);
// A connectivity binary_sensor: whether the unit answers.
TConfig UnitConfig(const TNames& names);
TConfig LearnTargetConfig(const TNames& names);
TConfig LearnButtonConfig(const TNames& names);

// The MQTT keep-alive, and how often an idle service gives the library its
// chance to send the ping: the library alone knows when its last packet went
// out, so a check a quarter of the keep-alive apart sends the ping at most
// that late, well inside the one and a half keep-alives a broker waits
// before it gives a client up.
inline constexpr int kKeepAliveSeconds = 60;
inline constexpr int kKeepAliveCheckSeconds = kKeepAliveSeconds / 4;

// The wait before the next try to reach a broker that went away, after a try
// that waited `seconds`: doubled, from 1 s up to 30 s.
inline constexpr int kFirstReconnectDelay = 1;
inline constexpr int kLongestReconnectDelay = 30;
int NextReconnectDelay(int seconds);

}  // namespace zecon::cli::ha
