// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: the registered buttons as Home Assistant buttons over MQTT
// (libmosquitto). One thread: the broker's socket is served between presses
// and during the 100 ms ticks of an exchange; the port is opened only for an
// exchange, so that the window and zecon-cli can use the unit in between.
#include "Runner.h"

#include <mosquitto.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits.h>

#include "HomeAssistant.h"
#include "TerminalText.h"
#include "controls/WholeFile.h"
#include "registry/SignalRegistry.h"
#include "settings/ComPort.h"
#include "settings/PortPaths.h"

namespace zecon::cli {

namespace {

// Presses waiting for their exchange; one more is refused.
constexpr std::size_t kQueueLimit = 100;
// A port another program holds is tried again this often, a second apart.
constexpr int kPortRetries = 3;
constexpr int kKeepAliveSeconds = 60;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr std::size_t kPasswordFileLimit = 4096;

// Waits on nothing for `ms`, or until a signal arrives.
void Pause(int ms) { poll(nullptr, 0, ms); }

}  // namespace

class ServeLoop {
 public:
  ServeLoop(Runner& runner, ha::TNames names, std::string broker, bool dataFirst)
      : r_(runner), names_(std::move(names)), broker_(std::move(broker)), dataFirst_(dataFirst) {}
  ~ServeLoop() {
    if (inotify_ >= 0) close(inotify_);
    if (mosq_) mosquitto_destroy(mosq_);
    mosquitto_lib_cleanup();
  }

  std::vector<ha::TButtonEntity> Buttons;
  // The buttons of the registry as it is now; false, with why (the window's
  // Japanese), when it cannot be read.
  std::function<bool(std::vector<ha::TButtonEntity>&, std::string& why)> ReadButtons;

  // Follows the registry file: its folder is watched, as a save replaces the
  // file by another of the same name.
  void Follow(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    registryName_ = slash == std::string::npos ? path : path.substr(slash + 1);
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    if (inotify_add_watch(inotify_, folder.c_str(),
                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) < 0) {
      close(inotify_);
      inotify_ = -1;
    }
  }

  // Connects and serves until SIGINT or SIGTERM; the exit status.
  int Run(const ha::TBrokerUrl& url, const std::string& password, const std::string& caFile) {
    mosquitto_lib_init();
    const std::string clientId = "zecon-" + names_.NodeId;
    mosq_ = mosquitto_new(clientId.c_str(), true, this);
    if (!mosq_) throw TFailure{kExitUnexpected, r_.S("予期しないエラーです: {}", {"mosquitto_new"})};
    mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
      static_cast<ServeLoop*>(self)->OnConnect(rc);
    });
    mosquitto_disconnect_callback_set(mosq_, [](mosquitto*, void* self, int) {
      static_cast<ServeLoop*>(self)->connected_ = false;
    });
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
      static_cast<ServeLoop*>(self)->OnMessage(*m);
    });
    mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* self, int mid) {
      auto* loop = static_cast<ServeLoop*>(self);
      if (mid == loop->offlineMid_) loop->offlineSent_ = true;
    });
    if (!url.User.empty()) mosquitto_username_pw_set(mosq_, url.User.c_str(), password.empty() ? nullptr : password.c_str());
    const std::string availability = ha::AvailabilityTopic(names_);
    mosquitto_will_set(mosq_, availability.c_str(), static_cast<int>(ha::kOffline.size()), ha::kOffline.data(), 1, true);
    if (url.Tls) {
      const int rc = mosquitto_tls_set(mosq_, caFile.empty() ? nullptr : caFile.c_str(),
                                       caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
      if (rc != MOSQ_ERR_SUCCESS) return StartFailed(Reason(rc));
    }

    int rc = mosquitto_connect(mosq_, url.Host.c_str(), url.Port, kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) return StartFailed(Reason(rc));
    // The broker's answer to the connection: a wrong password is told here.
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (connack_ < 0 && !gInterrupted && std::chrono::steady_clock::now() < deadline) {
      rc = mosquitto_loop(mosq_, 100, 1);
      if (rc != MOSQ_ERR_SUCCESS && connack_ < 0) return StartFailed(Reason(rc));
    }
    if (connack_ > 0) return StartFailed(mosquitto_connack_string(connack_));
    if (connack_ < 0 && !gInterrupted) return StartFailed(r_.S("応答がありません"));
    r_.Note(r_.S("{} に接続しました", {broker_}));

    int backoff = 1;
    while (!gInterrupted) {
      if (RegistryChanged()) Refresh();
      if (!queue_.empty()) {
        const std::string objectId = queue_.front();
        queue_.pop_front();
        Exchange(objectId);
        continue;
      }
      rc = mosquitto_loop(mosq_, 1000, 1);
      if (rc == MOSQ_ERR_SUCCESS || gInterrupted) continue;
      // The broker went away: back again after 1 s, doubled up to 30 s.
      connected_ = false;
      r_.Note(r_.S("{} への接続が切れました。{} 秒後に再接続します", {broker_, std::to_string(backoff)}));
      Pause(backoff * 1000);
      if (gInterrupted) break;
      if (mosquitto_reconnect(mosq_) == MOSQ_ERR_SUCCESS) {
        backoff = 1;
      } else {
        backoff = std::min(backoff * 2, 30);
      }
    }

    // A clean stop says so itself; the last will is for a stop that is not.
    if (connected_) {
      mosquitto_publish(mosq_, &offlineMid_, availability.c_str(), static_cast<int>(ha::kOffline.size()),
                        ha::kOffline.data(), 1, true);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!offlineSent_ && std::chrono::steady_clock::now() < until)
        if (mosquitto_loop(mosq_, 100, 1) != MOSQ_ERR_SUCCESS) break;
      mosquitto_disconnect(mosq_);
      mosquitto_loop(mosq_, 100, 1);
    }
    return kExitDone;
  }

  // The 100 ms tick of an exchange, with the broker served while it waits.
  std::function<void()> Ticks() {
    auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    return [this, next] {
      using namespace std::chrono;
      *next = std::max(*next + milliseconds(100), steady_clock::now());
      for (auto now = steady_clock::now(); now < *next && !gInterrupted; now = steady_clock::now()) {
        const auto left = duration_cast<milliseconds>(*next - now).count() + 1;
        if (mosquitto_loop(mosq_, static_cast<int>(left), 1) != MOSQ_ERR_SUCCESS) Pause(static_cast<int>(left));
      }
    };
  }

 private:
  int StartFailed(const std::string& reason) {
    throw TFailure{kExitBrokerFailed, r_.S("{} に接続できません: {}", {broker_, reason})};
  }
  static std::string Reason(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return mosquitto_strerror(rc);
  }

  void Publish(const std::string& topic, const std::string& payload, bool retain = true) {
    mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
  }

  // True when an event of the registry's folder names the registry file.
  bool RegistryChanged() {
    if (inotify_ < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && registryName_ == event->name) changed = true;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return changed;
  }

  // New and renamed buttons announced, removed ones cleared (an empty
  // retained config removes the entity); a file that cannot be read leaves
  // the last good set, and the sensor says why.
  void Refresh() {
    std::vector<ha::TButtonEntity> next;
    std::string why;
    const Language logLanguage = r_.lang_;
    r_.lang_ = Language::Japanese;
    const bool read = ReadButtons(next, why);
    r_.lang_ = logLanguage;
    if (!read) {
      lastResult_ = why;
      Publish(ha::ResultTopic(names_), why);
      r_.Note(r_.S(why));
      return;
    }
    for (const ha::TButtonEntity& old : Buttons) {
      if (std::none_of(next.begin(), next.end(), [&](const ha::TButtonEntity& b) { return b.ObjectId() == old.ObjectId(); }))
        Publish(ha::ButtonConfig(names_, old).Topic, "");
    }
    for (const ha::TButtonEntity& button : next) {
      if (std::find(Buttons.begin(), Buttons.end(), button) == Buttons.end()) {
        const ha::TConfig config = ha::ButtonConfig(names_, button);
        Publish(config.Topic, config.Payload);
      }
    }
    Buttons = std::move(next);
  }

  void OnConnect(int rc) {
    connack_ = rc;
    if (rc != 0) return;
    connected_ = true;
    const std::string commands = "zecon/" + names_.NodeId + "/+/press";
    mosquitto_subscribe(mosq_, nullptr, commands.c_str(), 1);
    mosquitto_subscribe(mosq_, nullptr, ha::BirthTopic(names_).c_str(), 1);
    Announce();
  }

  // Every config, then the availability and the last result: on every
  // connection, and when Home Assistant starts again.
  void Announce() {
    for (const ha::TButtonEntity& button : Buttons) {
      const ha::TConfig config = ha::ButtonConfig(names_, button);
      Publish(config.Topic, config.Payload);
    }
    for (const ha::TConfig& config : {ha::ClockConfig(names_), ha::ResultConfig(names_)})
      Publish(config.Topic, config.Payload);
    Publish(ha::AvailabilityTopic(names_), std::string(ha::kOnline));
    if (!lastResult_.empty()) Publish(ha::ResultTopic(names_), lastResult_);
  }

  void OnMessage(const mosquitto_message& m) {
    const std::string topic = m.topic ? m.topic : "";
    const std::string_view payload(static_cast<const char*>(m.payload), m.payload ? m.payloadlen : 0);
    if (topic == ha::BirthTopic(names_)) {
      if (payload == ha::kOnline) Announce();
      return;
    }
    // A retained press is one made some time ago: a restart must not fire it.
    if (m.retain) {
      r_.Note(r_.S("保持されたメッセージは実行しません: {}", {ForTerminal(topic)}));
      return;
    }
    if (payload != ha::kPressPayload) {
      r_.Note(r_.S("押下以外のメッセージを無視しました: {} ({} バイト)",
                   {ForTerminal(topic), std::to_string(payload.size())}));
      return;
    }
    // zecon/<node>/<object id>/press
    const std::string prefix = "zecon/" + names_.NodeId + "/";
    std::string objectId = topic.substr(std::min(prefix.size(), topic.size()));
    objectId = objectId.substr(0, objectId.rfind("/press"));
    if (objectId != ha::kClockObjectId && !FindButton(objectId)) {
      r_.Note(r_.S("そのボタンは登録されていません: {}", {ForTerminal(topic)}));
      return;
    }
    if (queue_.size() >= kQueueLimit) {
      const std::string message = r_.S("要求が多すぎます。押下を受け付けませんでした");
      r_.Note(message);
      lastResult_ = Say(Language::Japanese, "要求が多すぎます。押下を受け付けませんでした");
      Publish(ha::ResultTopic(names_), lastResult_);
      return;
    }
    queue_.push_back(std::move(objectId));
  }

  const ha::TButtonEntity* FindButton(const std::string& objectId) const {
    const auto found = std::find_if(Buttons.begin(), Buttons.end(),
                                    [&](const ha::TButtonEntity& b) { return b.ObjectId() == objectId; });
    return found == Buttons.end() ? nullptr : &*found;
  }

  // One press (or the clock's two exchanges). The result on the sensor in the
  // window's words, which are Japanese; on the log in the user's language.
  void Exchange(const std::string& objectId) {
    const Language logLanguage = r_.lang_;
    r_.lang_ = Language::Japanese;
    std::string label = r_.S("PCの時刻を設定");
    std::string result;
    try {
      std::string key;
      if (const ha::TButtonEntity* button = FindButton(objectId)) {
        key = ButtonKey(button->Maker, button->Category, button->Number);
        label = button->Name;
      }
      for (int attempt = 0;; ++attempt) {
        try {
          if (key.empty()) {
            r_.ClockFromPc();
          } else {
            const Runner::TPress press = r_.PressOf(key, dataFirst_);
            r_.session_ = r_.NewSession();
            r_.SendPress(press);
          }
          result = "送信しました";
          break;
        } catch (const TFailure& failure) {
          if (failure.Status != kExitPortFailed || attempt >= kPortRetries || gInterrupted) throw;
          // Held by the window or another zecon-cli for a moment.
          r_.ticks_();
          for (int i = 0; i < 9 && !gInterrupted; ++i) r_.ticks_();
        }
      }
    } catch (const TFailure& failure) {
      result = failure.Message;
    } catch (const EConvertError& e) {
      result = r_.ConversionMessage(e.what());
    } catch (const EInOutError& e) {
      result = r_.InOutMessage(e.what());
    }
    r_.session_.reset();
    r_.lang_ = logLanguage;
    lastResult_ = result;
    Publish(ha::ResultTopic(names_), result);
    r_.Note(ForTerminal(label) + ": " + r_.S(result));
  }

  Runner& r_;
  ha::TNames names_;
  std::string broker_;  // host:port, as messages name it
  bool dataFirst_;
  mosquitto* mosq_ = nullptr;
  int connack_ = -1;
  bool connected_ = false;
  int offlineMid_ = -1;
  bool offlineSent_ = false;
  std::deque<std::string> queue_;
  std::string lastResult_;
  int inotify_ = -1;
  std::string registryName_;
};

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
    try {
      password = ReadWholeFile(passwordFile, kPasswordFileLimit);
    } catch (const EFileReadError& e) {
      throw TFailure{kExitFileError, S("{} を読み込めません: {}", {passwordFile, e.Error != 0 ? std::strerror(e.Error) : SjisToUtf8(e.what())})};
    }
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
    const std::string device = portPath_.empty() ? PortPaths(profile_)(ComPortName(portIndex_)) : portPath_;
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

  std::string broker = url->Host + ":" + std::to_string(url->Port);
  ServeLoop loop(*this, names, broker, dataFirst);
  loop.Buttons = ha::ButtonEntities(registry.Lines, dataFirst);
  loop.ReadButtons = [this, registryPath, dataFirst](std::vector<ha::TButtonEntity>& buttons, std::string& why) {
    try {
      TRegistry now;
      LoadRegistry(registryPath, now, false);
      buttons = ha::ButtonEntities(now.Lines, dataFirst);
      return true;
    } catch (const TFailure& failure) {
      why = failure.Message;
    } catch (const EConvertError& e) {
      why = ConversionMessage(e.what());
    } catch (const EInOutError& e) {
      why = InOutMessage(e.what());
    }
    return false;
  };
  loop.Follow(registryPath);
  ticks_ = loop.Ticks();
  return loop.Run(*url, password, either(o_.MqttCa, ini.CaFile));
}

}  // namespace zecon::cli
