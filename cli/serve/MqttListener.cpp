// SPDX-License-Identifier: GPL-3.0-or-later
#include "serve/MqttListener.h"

#include <mosquitto.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "CliSession.h"
#include "Failure.h"
#include "TerminalText.h"
#include "core/texts/Messages.h"

namespace zecon::cli::serve {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(10);
// How long a start waits for a running service of its node to answer the
// ping: one that answers at all does so within a round trip.
constexpr auto kPingTimeout = std::chrono::seconds(3);
// How long a clean stop waits for the broker to take its "offline".
constexpr auto kOfflineTimeout = std::chrono::seconds(3);
// The text's value as Home Assistant's text holds it at most (255
// characters of UTF-8).
constexpr std::size_t kLearnTargetLimit = 255 * 4;
constexpr const char* kUnreadLearningText = "学習の指示を読めませんでした: {} ({} バイト)";

timespec Milliseconds(int ms) { return {ms / 1000, (ms % 1000) * 1000000L}; }

std::string Reason(int rc) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

// Milliseconds until `at`, rounded up so that a wait ends past it.
int MillisecondsUntil(std::chrono::steady_clock::time_point at) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0) + (left > 0 ? 1 : 0));
}

ha::TButtonEntity EntityOf(const TButton& button) {
  return {button.RegistryMaker, button.Category, button.Number, button.Name};
}

}  // namespace

MqttListener::MqttListener(TService& service, ha::TNames names, std::string broker, Language logLanguage,
                           const sigset_t* waitMask)
    : service_(service), names_(std::move(names)), broker_(std::move(broker)), logLanguage_(logLanguage),
      waitMask_(waitMask) {
  Checked(mosquitto_lib_init(), "mosquitto_lib_init");
}

MqttListener::~MqttListener() {
  if (mosq_) mosquitto_destroy(mosq_);
  mosquitto_lib_cleanup();
}

void MqttListener::Tell(std::string_view japanese, std::initializer_list<std::string_view> args) {
  service_.Log(Say(logLanguage_, japanese, args));
}

bool MqttListener::Checked(int rc, const char* call) {
  if (rc == MOSQ_ERR_SUCCESS) return true;
  // While the broker is away nothing goes out: what is owed is announced
  // again once it is back, and the loss has been told already.
  if (rc == MOSQ_ERR_NO_CONN && away_) return false;
  Tell("{} に失敗しました: {}", {call, Reason(rc)});
  return false;
}

void MqttListener::StartFailed(const std::string& reason) {
  throw TFailure{kExitBrokerFailed, Say(logLanguage_, "{} に接続できません: {}", {broker_, reason})};
}

mosquitto* MqttListener::NewClient(const std::string& clientId, const ha::TBrokerUrl& url,
                                   const std::string& password, const std::string& caFile, void* self) {
  mosquitto* client = mosquitto_new(clientId.c_str(), true, self);
  if (!client)
    throw TFailure{kExitUnexpected, Say(logLanguage_, Japanese(TMessage::Unexpected), {"mosquitto_new"})};
  int rc = MOSQ_ERR_SUCCESS;
  if (!url.User.empty())
    rc = mosquitto_username_pw_set(client, url.User.c_str(), password.empty() ? nullptr : password.c_str());
  if (rc == MOSQ_ERR_SUCCESS && url.Tls)
    rc = mosquitto_tls_set(client, caFile.empty() ? nullptr : caFile.c_str(),
                           caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
  if (rc != MOSQ_ERR_SUCCESS) {
    mosquitto_destroy(client);
    StartFailed(Reason(rc));
  }
  return client;
}

bool MqttListener::NodeTaken(const ha::TBrokerUrl& url, const std::string& password, const std::string& caFile,
                             bool takeOver) {
  // A client id of its own, so that the running service is not knocked off
  // by the look. Its own ping, coming back to it, comes after the retained
  // availability: once it is back, that is known.
  struct TProbe {
    std::string availability, ping, pong, nonce, yieldNonce;
    int connack = -1;
    bool subscribed = false, echoed = false, answered = false, online = false, yielded = false;
  } probe;
  const std::string base = "zecon/" + names_.NodeId;
  probe.availability = ha::AvailabilityTopic(names_);
  probe.ping = PingTopic();
  probe.pong = base + "/pong";
  probe.nonce = std::to_string(getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  probe.yieldNonce = probe.nonce + "-yield";
  mosquitto* client = NewClient("zecon-" + names_.NodeId + "-look-" + std::to_string(getpid()), url, password,
                                caFile, &probe);
  std::unique_ptr<mosquitto, void (*)(mosquitto*)> owned(client, mosquitto_destroy);
  mosquitto_connect_callback_set(client, [](mosquitto* m, void* self, int rc) {
    auto* p = static_cast<TProbe*>(self);
    p->connack = rc;
    if (rc != 0) return;
    const char* topics[] = {p->availability.c_str(), p->ping.c_str(), p->pong.c_str()};
    mosquitto_subscribe_multiple(m, nullptr, 3, const_cast<char* const*>(topics), 1, 0, nullptr);
  });
  mosquitto_subscribe_callback_set(client, [](mosquitto* m, void* self, int, int, const int*) {
    auto* p = static_cast<TProbe*>(self);
    p->subscribed = true;
    mosquitto_publish(m, nullptr, p->ping.c_str(), static_cast<int>(p->nonce.size()), p->nonce.data(), 1, false);
  });
  mosquitto_message_callback_set(client, [](mosquitto*, void* self, const mosquitto_message* m) {
    auto* p = static_cast<TProbe*>(self);
    const std::string_view topic = m->topic ? m->topic : "";
    const std::string_view payload(static_cast<const char*>(m->payload), m->payload ? m->payloadlen : 0);
    if (topic == p->availability) p->online = payload == ha::kOnline;
    if (topic == p->ping && payload == p->nonce) p->echoed = true;
    if (topic == p->pong && payload == p->nonce) p->answered = true;
    if (topic == p->pong && payload == p->yieldNonce) p->yielded = true;
  });
  int rc = mosquitto_connect(client, url.Host.c_str(), url.Port, ha::kKeepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS) StartFailed(Reason(rc));
  // Serves the look's connection until `done`, the deadline or a stop.
  auto serveUntil = [&](Clock::time_point deadline, auto done) {
    while (!done() && !gInterrupted && Clock::now() < deadline) {
      const int socket = mosquitto_socket(client);
      if (socket < 0) StartFailed(Reason(MOSQ_ERR_NO_CONN));
      pollfd fd{socket, POLLIN, 0};
      if (mosquitto_want_write(client)) fd.events |= POLLOUT;
      const timespec timeout = Milliseconds(100);
      if (ppoll(&fd, 1, &timeout, waitMask_) < 0) {
        if (errno != EINTR) StartFailed(Reason(MOSQ_ERR_ERRNO));
        fd.revents = 0;
      }
      int looped = MOSQ_ERR_SUCCESS;
      if (fd.revents & (POLLIN | POLLERR | POLLHUP)) looped = mosquitto_loop_read(client, 1);
      if (looped == MOSQ_ERR_SUCCESS && mosquitto_socket(client) >= 0 && mosquitto_want_write(client))
        looped = mosquitto_loop_write(client, 1);
      if (looped == MOSQ_ERR_SUCCESS) looped = mosquitto_loop_misc(client);
      // A refused connection is told by its CONNACK below.
      if (looped != MOSQ_ERR_SUCCESS && probe.connack <= 0) StartFailed(Reason(looped));
      if (looped != MOSQ_ERR_SUCCESS) return;
    }
  };
  serveUntil(Clock::now() + kConnectTimeout, [&] { return probe.connack >= 0; });
  if (gInterrupted) return false;
  if (probe.connack > 0) StartFailed(mosquitto_connack_string(probe.connack));
  if (probe.connack < 0) StartFailed(Say(logLanguage_, "応答がありません"));
  serveUntil(Clock::now() + kConnectTimeout, [&] { return probe.echoed; });
  // "online" left retained by a service that is gone (a broker that kept it
  // over its own restart) answers no ping: taken for no service.
  if (probe.echoed && probe.online) serveUntil(Clock::now() + kPingTimeout, [&] { return probe.answered; });
  const bool taken = probe.online && probe.answered;
  if (taken && takeOver) {
    // Asked to yield, the running one says so and leaves the broker cleanly
    // (no last will) rather than come back and knock this one off.
    Tell("ノード {} のサービスを引き継ぎます", {names_.NodeId});
    const std::string topic = TakeOverTopic();
    mosquitto_publish(client, nullptr, topic.c_str(), static_cast<int>(probe.yieldNonce.size()),
                      probe.yieldNonce.data(), 1, false);
    serveUntil(Clock::now() + kPingTimeout, [&] { return probe.yielded; });
  }
  mosquitto_disconnect(client);
  return taken;
}

void MqttListener::Connect(const ha::TBrokerUrl& url, const std::string& password, const std::string& caFile,
                           bool takeOver) {
  if (NodeTaken(url, password, caFile, takeOver) && !takeOver)
    throw TFailure{kExitRefused, Say(logLanguage_, "ノード {} のサービスが既に {} に接続しています (引き継ぐには --take-over)",
                                     {names_.NodeId, broker_})};
  announced_.clear();
  for (const TButton& button : service_.Buttons()) announced_.push_back(EntityOf(button));
  mosq_ = NewClient("zecon-" + names_.NodeId, url, password, caFile, this);
  mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
    static_cast<MqttListener*>(self)->OnConnect(rc);
  });
  mosquitto_disconnect_callback_set(mosq_, [](mosquitto*, void* self, int) {
    static_cast<MqttListener*>(self)->connected_ = false;
  });
  mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
    static_cast<MqttListener*>(self)->OnMessage(*m);
  });
  mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* self, int mid) {
    auto* listener = static_cast<MqttListener*>(self);
    if (mid == listener->offlineMid_) listener->offlineSent_ = true;
  });
  const std::string availability = ha::AvailabilityTopic(names_);
  int rc = mosquitto_will_set(mosq_, availability.c_str(), static_cast<int>(ha::kOffline.size()), ha::kOffline.data(),
                              1, true);
  if (rc != MOSQ_ERR_SUCCESS) StartFailed(Reason(rc));

  rc = mosquitto_connect(mosq_, url.Host.c_str(), url.Port, ha::kKeepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS) StartFailed(Reason(rc));
  // The broker's answer to the connection: a wrong password is told here.
  const auto deadline = Clock::now() + kConnectTimeout;
  while (connack_ < 0 && !gInterrupted && Clock::now() < deadline) {
    rc = WaitOnce(100);
    if (rc != MOSQ_ERR_SUCCESS && connack_ < 0) StartFailed(Reason(rc));
  }
  if (connack_ > 0) StartFailed(mosquitto_connack_string(connack_));
  if (connack_ < 0 && !gInterrupted) StartFailed(Say(logLanguage_, "応答がありません"));
  Tell("{} に接続しました", {broker_});
}

void MqttListener::Disconnect() {
  if (!mosq_ || !connected_) return;
  // The availability is the new service's now; only the answer to it goes out.
  if (takenOver_) {
    for (const auto until = Clock::now() + kOfflineTimeout; mosquitto_want_write(mosq_) && Clock::now() < until;)
      if (WaitOnce(100) != MOSQ_ERR_SUCCESS) break;
    Checked(mosquitto_disconnect(mosq_), "mosquitto_disconnect");
    WaitOnce(0);
    return;
  }
  const std::string availability = ha::AvailabilityTopic(names_);
  if (Checked(mosquitto_publish(mosq_, &offlineMid_, availability.c_str(), static_cast<int>(ha::kOffline.size()),
                                ha::kOffline.data(), 1, true),
              "mosquitto_publish")) {
    for (const auto until = Clock::now() + kOfflineTimeout; !offlineSent_ && Clock::now() < until;)
      if (WaitOnce(100) != MOSQ_ERR_SUCCESS) break;
  }
  Checked(mosquitto_disconnect(mosq_), "mosquitto_disconnect");
  WaitOnce(0);
}

int MqttListener::Loop(bool readable) {
  int rc = MOSQ_ERR_SUCCESS;
  if (readable) rc = mosquitto_loop_read(mosq_, 1);
  // Not from inside the library's callbacks, where every message would wait
  // in memory until the callback ends: published one by one, each goes out
  // as it is made.
  if (rc == MOSQ_ERR_SUCCESS && connected_) {
    // Births answered at most once in kBirthAnswerGap: one that comes sooner
    // is answered when the gap is over, so that the last start of Home
    // Assistant still finds everything.
    const auto now = Clock::now();
    if (birthDue_ && now >= nextBirthAnswer_) {
      birthDue_ = false;
      announce_ = true;
      nextBirthAnswer_ = now + kBirthAnswerGap;
    }
    if (std::exchange(announce_, false)) Announce();
  }
  if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(mosq_) >= 0 && mosquitto_want_write(mosq_))
    rc = mosquitto_loop_write(mosq_, 1);
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq_);
  return rc;
}

int MqttListener::WaitOnce(int ms) {
  const int socket = mosquitto_socket(mosq_);
  if (socket < 0) return MOSQ_ERR_NO_CONN;
  pollfd fd{socket, POLLIN, 0};
  if (mosquitto_want_write(mosq_)) fd.events |= POLLOUT;
  const timespec timeout = Milliseconds(ms);
  if (ppoll(&fd, 1, &timeout, waitMask_) < 0) {
    if (errno != EINTR) return MOSQ_ERR_ERRNO;
    fd.revents = 0;
  }
  return Loop(fd.revents & (POLLIN | POLLERR | POLLHUP));
}

void MqttListener::AddPollFds(std::vector<pollfd>& fds) {
  if (!mosq_ || away_) return;
  const int socket = mosquitto_socket(mosq_);
  if (socket < 0) return;
  pollfd fd{socket, POLLIN, 0};
  if (mosquitto_want_write(mosq_)) fd.events |= POLLOUT;
  fds.push_back(fd);
}

int MqttListener::NextDeadlineMs() const {
  if (away_) return MillisecondsUntil(reconnectAt_);
  int ms = ha::kKeepAliveCheckSeconds * 1000;
  if (refusalDue_) ms = std::min(ms, MillisecondsUntil(nextRefusalShown_));
  if (birthDue_) ms = std::min(ms, MillisecondsUntil(nextBirthAnswer_));
  return ms;
}

void MqttListener::Serve(const std::vector<pollfd>& fds) {
  if (!mosq_) return;
  if (refusalDue_ && Clock::now() >= nextRefusalShown_) ShowRefusal();
  if (away_) {
    if (Clock::now() >= reconnectAt_) Reconnect();
    return;
  }
  const int socket = mosquitto_socket(mosq_);
  if (socket < 0) {
    Lost();
    return;
  }
  const auto mine = std::find_if(fds.begin(), fds.end(), [&](const pollfd& fd) { return fd.fd == socket; });
  const bool readable = mine != fds.end() && (mine->revents & (POLLIN | POLLERR | POLLHUP));
  // Taken over: connecting again would knock the other off in turn.
  if (Loop(readable) != MOSQ_ERR_SUCCESS && !gInterrupted && !takenOver_) Lost();
}

void MqttListener::Lost() {
  // The broker went away: tried again later and later.
  connected_ = false;
  away_ = true;
  Tell("{} への接続が切れました。{} 秒後に再接続します", {broker_, std::to_string(backoff_)});
  reconnectAt_ = Clock::now() + std::chrono::seconds(backoff_);
}

void MqttListener::Reconnect() {
  if (mosquitto_reconnect(mosq_) == MOSQ_ERR_SUCCESS) {
    backoff_ = ha::kFirstReconnectDelay;
    away_ = false;
    return;
  }
  backoff_ = ha::NextReconnectDelay(backoff_);
  Lost();
}

void MqttListener::Publish(const std::string& topic, const std::string& payload, bool retain) {
  Checked(mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                            retain),
          "mosquitto_publish");
}

void MqttListener::OnConnect(int rc) {
  connack_ = rc;
  if (rc != 0) return;
  connected_ = true;
  // The first connection is told by Connect; a later one ends what Lost told.
  if (std::exchange(everConnected_, true)) Tell("{} に再接続しました", {broker_});
  const std::string commands = "zecon/" + names_.NodeId + "/+/press";
  Checked(mosquitto_subscribe(mosq_, nullptr, commands.c_str(), 1), "mosquitto_subscribe");
  Checked(mosquitto_subscribe(mosq_, nullptr, ha::BirthTopic(names_).c_str(), 1), "mosquitto_subscribe");
  // A start of another service with this node id asks whether one runs.
  Checked(mosquitto_subscribe(mosq_, nullptr, PingTopic().c_str(), 1), "mosquitto_subscribe");
  Checked(mosquitto_subscribe(mosq_, nullptr, TakeOverTopic().c_str(), 1), "mosquitto_subscribe");
  // A learning: a script's, or the text's button and 学習 (under +/press).
  // The text's retained value is read back, the button to learn into kept
  // over a restart.
  Checked(mosquitto_subscribe(mosq_, nullptr, ha::LearnTopic(names_).c_str(), 1), "mosquitto_subscribe");
  Checked(mosquitto_subscribe(mosq_, nullptr, ha::LearnTargetCommandTopic(names_).c_str(), 1), "mosquitto_subscribe");
  Checked(mosquitto_subscribe(mosq_, nullptr, ha::LearnTargetTopic(names_).c_str(), 1), "mosquitto_subscribe");
  // The configs the broker keeps under this node: those of buttons removed
  // while the service was away are cleared when they come back.
  Checked(mosquitto_subscribe(mosq_, nullptr, ha::OwnConfigsFilter(names_).c_str(), 1), "mosquitto_subscribe");
  announce_ = true;
}

bool MqttListener::Announces(const std::string& topic) const {
  for (const ha::TConfig& config : FixedConfigs())
    if (config.Topic == topic) return true;
  return std::any_of(announced_.begin(), announced_.end(),
                     [&](const ha::TButtonEntity& b) { return ha::ButtonConfig(names_, b).Topic == topic; });
}

std::vector<ha::TConfig> MqttListener::FixedConfigs() const {
  return {ha::ClockConfig(names_), ha::ResultConfig(names_), ha::UnitConfig(names_), ha::LearnTargetConfig(names_),
          ha::LearnButtonConfig(names_)};
}

// Every config, then the availability and the last result: on every
// connection, and when Home Assistant starts again.
void MqttListener::Announce() {
  for (const ha::TButtonEntity& button : announced_) {
    const ha::TConfig config = ha::ButtonConfig(names_, button);
    Publish(config.Topic, config.Payload);
  }
  for (const ha::TConfig& config : FixedConfigs()) Publish(config.Topic, config.Payload);
  Publish(ha::AvailabilityTopic(names_), std::string(ha::kOnline));
  if (!shown_.empty()) Publish(ha::ResultTopic(names_), shown_);
  if (unitAnswers_) Publish(ha::UnitTopic(names_), std::string(*unitAnswers_ ? ha::kOn : ha::kOff));
  if (!learnTarget_.empty()) Publish(ha::LearnTargetTopic(names_), learnTarget_);
}

// New and renamed buttons announced, removed ones cleared (an empty retained
// config removes the entity).
void MqttListener::RegistryChanged() {
  std::vector<ha::TButtonEntity> next;
  for (const TButton& button : service_.Buttons()) next.push_back(EntityOf(button));
  for (const ha::TButtonEntity& old : announced_) {
    if (std::none_of(next.begin(), next.end(), [&](const ha::TButtonEntity& b) { return b.ObjectId() == old.ObjectId(); }))
      Publish(ha::ButtonConfig(names_, old).Topic, "");
  }
  for (const ha::TButtonEntity& button : next) {
    if (std::find(announced_.begin(), announced_.end(), button) == announced_.end()) {
      const ha::TConfig config = ha::ButtonConfig(names_, button);
      Publish(config.Topic, config.Payload);
    }
  }
  announced_ = std::move(next);
  // A good read ends what the sensor said of a bad one: it shows the last
  // exchange again, or nothing (an empty retained state) when none was made.
  if (std::exchange(registryUnread_, false)) {
    shown_ = lastExchange_;
    Publish(ha::ResultTopic(names_), shown_);
  }
}

void MqttListener::RegistryUnread(const TPressOutcome& why) {
  registryUnread_ = true;
  shown_ = why.Result;
  Publish(ha::ResultTopic(names_), shown_);
}

void MqttListener::PressEnded(const TButton*, const TPressOutcome& outcome) {
  if (!outcome.UnitAnswered || outcome.UnitAnswered == unitAnswers_) return;
  unitAnswers_ = outcome.UnitAnswered;
  Publish(ha::UnitTopic(names_), std::string(*unitAnswers_ ? ha::kOn : ha::kOff));
}

void MqttListener::ShowResult(const std::string& result) {
  // What is shown now is newer than a refusal still to be shown.
  refusalDue_ = false;
  lastExchange_ = shown_ = result;
  Publish(ha::ResultTopic(names_), result);
}

void MqttListener::OnMessage(const mosquitto_message& m) {
  const std::string topic = m.topic ? m.topic : "";
  const std::string_view payload(static_cast<const char*>(m.payload), m.payload ? m.payloadlen : 0);
  if (topic == PingTopic() || topic == TakeOverTopic()) {
    if (m.retain || payload.size() > 64) return;
    Publish("zecon/" + names_.NodeId + "/pong", std::string(payload), false);
    if (topic == TakeOverTopic() && !takenOver_) {
      takenOver_ = true;
      Tell("ノード {} は別のサービスに引き継がれました。終了します", {names_.NodeId});
      service_.Stop(kExitRefused);
    }
    return;
  }
  if (topic == ha::BirthTopic(names_)) {
    if (payload == ha::kOnline) birthDue_ = true;
    return;
  }
  if (topic == ha::LearnTargetTopic(names_)) {
    // What the service itself published: only a value kept from before counts.
    if (m.retain && learnTarget_.empty() && payload.size() <= kLearnTargetLimit) learnTarget_ = payload;
    return;
  }
  if (topic == ha::LearnTargetCommandTopic(names_)) {
    if (m.retain || payload.size() > kLearnTargetLimit) {
      Tell(kUnreadLearningText, {ForTerminal(topic), std::to_string(payload.size())});
      return;
    }
    learnTarget_ = payload;
    Publish(ha::LearnTargetTopic(names_), learnTarget_);
    return;
  }
  if (topic == ha::LearnTopic(names_)) {
    const std::optional<ha::TLearnAsked> asked = m.retain ? std::nullopt : ha::ParseLearnRequest(payload);
    if (!asked) {
      Tell(kUnreadLearningText, {ForTerminal(topic), std::to_string(payload.size())});
      ShowResult(Japanese(TMessage::ButtonNotAllowed));
      return;
    }
    Learn(*asked);
    return;
  }
  if (ha::IsOwnConfigTopic(names_, topic)) {
    if (m.retain && !payload.empty() && !Announces(topic)) {
      Tell("もう無いボタンを Home Assistant から削除します: {}", {ForTerminal(topic)});
      Publish(topic, "");
    }
    return;
  }
  // A retained press is one made some time ago: a restart must not fire it.
  if (m.retain) {
    Tell("保持されたメッセージは実行しません: {}", {ForTerminal(topic)});
    return;
  }
  if (payload != ha::kPressPayload) {
    Tell("押下以外のメッセージを無視しました: {} ({} バイト)", {ForTerminal(topic), std::to_string(payload.size())});
    return;
  }
  // zecon/<node>/<object id>/press
  const std::string prefix = "zecon/" + names_.NodeId + "/";
  std::string objectId = topic.substr(std::min(prefix.size(), topic.size()));
  objectId = objectId.substr(0, objectId.rfind("/press"));
  const std::vector<TButton>& buttons = service_.Buttons();
  const auto button = std::find_if(buttons.begin(), buttons.end(),
                                   [&](const TButton& b) { return EntityOf(b).ObjectId() == objectId; });
  if (objectId == ha::kLearnObjectId) {
    const std::optional<ha::TLearnAsked> asked = ha::ParseLearnTarget(learnTarget_);
    if (!asked) {
      Tell(kUnreadLearningText, {ForTerminal(ha::LearnTargetTopic(names_)), std::to_string(learnTarget_.size())});
      ShowResult(Japanese(TMessage::ButtonNotAllowed));
      return;
    }
    Learn(*asked);
    return;
  }
  const bool clock = objectId == ha::kClockObjectId;
  if (!clock && button == buttons.end()) {
    Tell("そのボタンは登録されていません: {}", {ForTerminal(topic)});
    return;
  }
  auto done = [this](const TPressOutcome& outcome) { ShowResult(outcome.Result); };
  // The service tells its log; the sensor says it at most once a second.
  if (!(clock ? service_.QueueClock(done) : service_.QueuePress(*button, done))) ShowRefusal();
}

void MqttListener::Learn(const ha::TLearnAsked& asked) {
  const TLearning learning{asked.Maker, asked.Category, asked.Number, asked.Comment, asked.WaitSeconds};
  auto step = [this](const TPressOutcome& outcome) { ShowResult(outcome.Result); };
  auto done = [this](const TPressOutcome& outcome) {
    ShowResult(outcome.Result);
    PressEnded(nullptr, outcome);
  };
  if (!service_.QueueLearning(learning, step, done)) ShowRefusal();
}

void MqttListener::ShowRefusal() {
  const auto now = Clock::now();
  if (now < nextRefusalShown_) {
    refusalDue_ = true;
    return;
  }
  ShowResult(Japanese(TMessage::QueueFull));
  nextRefusalShown_ = now + kRefusalShownGap;
}

}  // namespace zecon::cli::serve
