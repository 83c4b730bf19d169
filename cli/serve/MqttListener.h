// SPDX-License-Identifier: GPL-3.0-or-later
// Home Assistant's side of zecon-cli serve: an MQTT client (libmosquitto,
// driven by the service's poll, never a thread of its own) that announces
// the registered buttons, the clock button and the result sensor by MQTT
// discovery, turns presses on their command topics into the service's
// presses, and comes back to a broker that went away, later and later.
// HomeAssistant.h builds the topics and configs.
#pragma once

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "HomeAssistant.h"
#include "Messages.h"
#include "serve/Listener.h"

struct mosquitto;
struct mosquitto_message;

namespace zecon::cli::serve {

class MqttListener : public TListener {
 public:
  // `broker` is host:port as messages name it; `waitMask` the mask of the
  // listener's own waits (its start and stop), letting the stops through.
  MqttListener(TService& service, ha::TNames names, std::string broker, Language logLanguage,
               const sigset_t* waitMask);
  ~MqttListener() override;
  MqttListener(const MqttListener&) = delete;
  MqttListener& operator=(const MqttListener&) = delete;

  // Connects and waits for the broker's answer (a wrong password is told
  // there); a broker that cannot be reached or refuses throws TFailure with
  // kExitBrokerFailed. A service of the same node id that still answers on
  // the broker is refused (kExitRefused) unless `takeOver`: the two would
  // knock each other off, as the client id is the node's.
  void Connect(const ha::TBrokerUrl& url, const std::string& password, const std::string& caFile,
               bool takeOver);
  // A clean stop says "offline" itself (the last will is for a stop that is not).
  void Disconnect();

  // TListener
  void AddPollFds(std::vector<pollfd>& fds) override;
  void Serve(const std::vector<pollfd>& fds) override;
  void RegistryChanged() override;
  void RegistryUnread(const TPressOutcome& why) override;
  void PressEnded(const TButton* button, const TPressOutcome& outcome) override;
  int NextDeadlineMs() const override;

 private:
  using Clock = std::chrono::steady_clock;
  // A line of the log, in the user's language.
  void Tell(std::string_view japanese, std::initializer_list<std::string_view> args = {});
  // Lets the library read, write and keep the connection alive; the
  // library's result.
  int Loop(bool readable);
  // Waits up to `ms` for the broker's socket and serves it.
  int WaitOnce(int ms);
  [[noreturn]] void StartFailed(const std::string& reason);
  // A client of the library, with the user, password and TLS of `url`.
  mosquitto* NewClient(const std::string& clientId, const ha::TBrokerUrl& url, const std::string& password,
                       const std::string& caFile, void* self);
  // Whether another service of the node answers on the broker now: its
  // retained availability says "online" and it answers a ping.
  // With `takeOver`, it is asked to yield and waited for.
  bool NodeTaken(const ha::TBrokerUrl& url, const std::string& password, const std::string& caFile, bool takeOver);
  // A mosquitto call's result, told on the log when it failed.
  bool Checked(int rc, const char* call);
  void Publish(const std::string& topic, const std::string& payload, bool retain = true);
  void Lost();
  void Reconnect();
  void OnConnect(int rc);
  void OnMessage(const mosquitto_message& m);
  void Announce();
  // The configs announced whatever the registry holds (the clock, the sensor).
  std::vector<ha::TConfig> FixedConfigs() const;
  // True when `topic` is the config of an entity the service has now.
  bool Announces(const std::string& topic) const;
  void ShowResult(const std::string& result);
  // A learning queued; the sensor says each step.
  void Learn(const ha::TLearnAsked& asked);
  // A press refused for a full queue, on the sensor at most once in
  // kRefusalShownGap (the last one in the gap shown when it is over).
  void ShowRefusal();
  std::string PingTopic() const { return "zecon/" + names_.NodeId + "/ping"; }
  std::string TakeOverTopic() const { return "zecon/" + names_.NodeId + "/take-over"; }

  TService& service_;
  ha::TNames names_;
  std::string broker_;
  Language logLanguage_;
  const sigset_t* waitMask_;
  mosquitto* mosq_ = nullptr;
  int connack_ = -1;
  bool connected_ = false;
  bool everConnected_ = false;
  bool takenOver_ = false;  // another service of the node id asked to take its place
  bool away_ = false;  // the connection was lost: a reconnection is due at reconnectAt_
  Clock::time_point reconnectAt_;
  int backoff_ = ha::kFirstReconnectDelay;
  int offlineMid_ = -1;
  bool offlineSent_ = false;
  bool announce_ = false;  // asked for by a connection, or a birth's turn has come
  static constexpr std::chrono::seconds kBirthAnswerGap{5};
  bool birthDue_ = false;  // Home Assistant said it has started: not answered yet
  Clock::time_point nextBirthAnswer_{};
  static constexpr std::chrono::seconds kRefusalShownGap{1};
  bool refusalDue_ = false;
  Clock::time_point nextRefusalShown_{};
  std::vector<ha::TButtonEntity> announced_;  // the buttons Home Assistant has been told of
  // What the result sensor shows: the last exchange's result, or why the
  // registry could not be read since.
  std::string shown_;
  std::string lastExchange_;
  bool registryUnread_ = false;
  std::optional<bool> unitAnswers_;  // unknown until an exchange has reached the port
  std::string learnTarget_;  // the text's value: the button 学習 learns into
};

}  // namespace zecon::cli::serve
