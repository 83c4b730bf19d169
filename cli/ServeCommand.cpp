// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: the registered buttons as Home Assistant buttons over MQTT
// (libmosquitto). One thread: the broker's socket is served between presses
// and during the 100 ms ticks of an exchange; the port is opened only for an
// exchange, so that the window and zecon-cli can use the unit in between.
// Idle, the service sleeps in one poll on the broker's socket and the
// registry's folder; only the keep-alive wakes it.
#include "Runner.h"

#include <mosquitto.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>
#include <limits.h>

#include "HomeAssistant.h"
#include "TerminalText.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/registry/SignalRegistry.h"
#include "core/link/ComPort.h"
#include "core/settings/PortPaths.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

namespace {

// Presses waiting for their exchange; one more is refused.
constexpr std::size_t kQueueLimit = 100;
// A port another program holds is tried again this often, a second apart.
constexpr int kPortRetries = 3;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr std::size_t kPasswordFileLimit = 4096;

timespec Milliseconds(int ms) { return {ms / 1000, (ms % 1000) * 1000000L}; }

// SIGINT and SIGTERM are held back while the service runs and let through
// only inside its waits, so that a stop that comes just before a wait ends
// that wait at once instead of being noticed at the next keep-alive.
class HeldStopSignals {
 public:
  HeldStopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &before_);
    during_ = before_;
    sigdelset(&during_, SIGINT);
    sigdelset(&during_, SIGTERM);
  }
  ~HeldStopSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;
  // The mask of a wait: the stops let through.
  const sigset_t* WhileWaiting() const { return &during_; }

 private:
  sigset_t before_;
  sigset_t during_;
};

}  // namespace

class ServeLoop {
 public:
  ServeLoop(Runner& runner, ha::TNames names, std::string broker, bool dataFirst)
      : r_(runner), names_(std::move(names)), broker_(std::move(broker)), dataFirst_(dataFirst),
        logLanguage_(runner.lang_) {}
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
                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
      close(inotify_);
      inotify_ = -1;
    }
  }

  // Connects and serves until SIGINT or SIGTERM; the exit status.
  int Run(const ha::TBrokerUrl& url, const std::string& password, const std::string& caFile) {
    const HeldStopSignals held;
    held_ = &held;
    mosquitto_lib_init();
    const std::string clientId = "zecon-" + names_.NodeId;
    mosq_ = mosquitto_new(clientId.c_str(), true, this);
    if (!mosq_) throw TFailure{kExitUnexpected, r_.S(Japanese(TMessage::Unexpected), {"mosquitto_new"})};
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

    int rc = mosquitto_connect(mosq_, url.Host.c_str(), url.Port, ha::kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) return StartFailed(Reason(rc));
    // The broker's answer to the connection: a wrong password is told here.
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (connack_ < 0 && !gInterrupted && std::chrono::steady_clock::now() < deadline) {
      rc = Wait(100);
      if (rc != MOSQ_ERR_SUCCESS && connack_ < 0) return StartFailed(Reason(rc));
    }
    if (connack_ > 0) return StartFailed(mosquitto_connack_string(connack_));
    if (connack_ < 0 && !gInterrupted) return StartFailed(r_.S("応答がありません"));
    Tell("{} に接続しました", {broker_});

    int backoff = ha::kFirstReconnectDelay;
    while (!gInterrupted) {
      if (std::exchange(registryChanged_, false)) Refresh();
      if (!queue_.empty()) {
        const std::string objectId = queue_.front();
        queue_.pop_front();
        Exchange(objectId);
        continue;
      }
      rc = Wait(ha::kKeepAliveCheckSeconds * 1000);
      if (rc == MOSQ_ERR_SUCCESS || gInterrupted) continue;
      // The broker went away: tried again later and later.
      connected_ = false;
      Tell("{} への接続が切れました。{} 秒後に再接続します", {broker_, std::to_string(backoff)});
      Sleep(backoff * 1000);
      if (gInterrupted) break;
      backoff = mosquitto_reconnect(mosq_) == MOSQ_ERR_SUCCESS ? ha::kFirstReconnectDelay
                                                                : ha::NextReconnectDelay(backoff);
    }

    // A clean stop says so itself; the last will is for a stop that is not.
    if (connected_) {
      mosquitto_publish(mosq_, &offlineMid_, availability.c_str(), static_cast<int>(ha::kOffline.size()),
                        ha::kOffline.data(), 1, true);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!offlineSent_ && std::chrono::steady_clock::now() < until)
        if (Wait(100) != MOSQ_ERR_SUCCESS) break;
      mosquitto_disconnect(mosq_);
      Wait(0);
    }
    held_ = nullptr;
    return kExitDone;
  }

  // The 100 ms tick of an exchange, with the broker served while it waits.
  std::function<void()> Ticks() {
    auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    return [this, next] {
      using namespace std::chrono;
      *next = std::max(*next + milliseconds(100), steady_clock::now());
      for (auto now = steady_clock::now(); now < *next && !gInterrupted; now = steady_clock::now()) {
        const int left = static_cast<int>(duration_cast<milliseconds>(*next - now).count()) + 1;
        if (Wait(left) != MOSQ_ERR_SUCCESS) Sleep(left);
      }
    };
  }

 private:
  // A line of the log, in the user's language whatever the exchange speaks.
  void Tell(std::string_view japanese, std::initializer_list<std::string_view> args = {}) {
    r_.Note(Say(logLanguage_, japanese, args));
  }

  // Waits up to `ms` for the broker's socket, the registry's folder or a
  // stop, then lets the library read, write and keep the connection alive.
  // MOSQ_ERR_SUCCESS while the connection holds.
  int Wait(int ms) {
    const int socket = mosquitto_socket(mosq_);
    // Without a connection there is nothing to wait for: the caller sleeps
    // its back-off or its tick.
    if (socket < 0) return MOSQ_ERR_NO_CONN;
    pollfd fds[2] = {{socket, POLLIN, 0}, {inotify_, POLLIN, 0}};
    if (socket >= 0 && mosquitto_want_write(mosq_)) fds[0].events |= POLLOUT;
    const timespec timeout = Milliseconds(ms);
    // A negative descriptor (no registry followed) is passed over by ppoll.
    if (ppoll(fds, 2, &timeout, held_ ? held_->WhileWaiting() : nullptr) < 0 && errno != EINTR)
      return MOSQ_ERR_ERRNO;
    // Read now, even during an exchange, or every wait would end at once.
    if (fds[1].revents & POLLIN) ReadRegistryEvents();
    int rc = MOSQ_ERR_SUCCESS;
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) rc = mosquitto_loop_read(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS && connected_ && std::exchange(announce_, false)) Announce();
    if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(mosq_) >= 0 && mosquitto_want_write(mosq_))
      rc = mosquitto_loop_write(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq_);
    return rc;
  }
  // Waits for `ms` or a stop.
  void Sleep(int ms) {
    const timespec timeout = Milliseconds(ms);
    ppoll(nullptr, 0, &timeout, held_ ? held_->WhileWaiting() : nullptr);
  }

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

  // Notes whether an event of the registry's folder names the registry file;
  // the file is read again once no exchange runs.
  void ReadRegistryEvents() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // Events lost while the service did not read them may have named it.
        if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && registryName_ == event->name))
          registryChanged_ = true;
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  // New and renamed buttons announced, removed ones cleared (an empty
  // retained config removes the entity); a file that cannot be read leaves
  // the last good set, and the sensor says why.
  void Refresh() {
    std::vector<ha::TButtonEntity> next;
    std::string why;
    r_.lang_ = Language::Japanese;
    const bool read = ReadButtons(next, why);
    r_.lang_ = logLanguage_;
    if (!read) {
      lastResult_ = why;
      Publish(ha::ResultTopic(names_), why);
      // Read once more for the log's language: the reason may name a file.
      std::vector<ha::TButtonEntity> ignored;
      std::string logged;
      ReadButtons(ignored, logged);
      r_.Note(logged.empty() ? why : logged);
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
    announce_ = true;
  }

  // Every config, then the availability and the last result: on every
  // connection, and when Home Assistant starts again. Not from inside the
  // library's callbacks, where every message would wait in memory until the
  // callback ends: published one by one, each goes out as it is made.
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
      if (payload == ha::kOnline) announce_ = true;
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
    if (objectId != ha::kClockObjectId && !FindButton(objectId)) {
      Tell("そのボタンは登録されていません: {}", {ForTerminal(topic)});
      return;
    }
    if (queue_.size() >= kQueueLimit) {
      Tell("要求が多すぎます。押下を受け付けませんでした");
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
    std::string label = Say(logLanguage_, "PCの時刻を設定");
    r_.lang_ = Language::Japanese;
    std::string result;
    std::string logged;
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
            const Runner::TPressOf press = r_.PressOf(key, dataFirst_);
            r_.session_ = r_.NewSession();
            r_.RunSession(press.Request);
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
      // The window says only "COM1 open error!"; the log also says which
      // device and why.
      if (failure.Status == kExitPortFailed && r_.session_ && !r_.session_->Message().empty()) {
        result = SjisToUtf8(r_.session_->Message());
        r_.lang_ = logLanguage_;
        logged = r_.PortFailure();
      }
    } catch (const EConvertError& e) {
      result = r_.ConversionMessage(e.what());
    } catch (const EInOutError& e) {
      result = r_.InOutMessage(e.what());
    }
    r_.session_.reset();
    r_.lang_ = logLanguage_;
    lastResult_ = result;
    Publish(ha::ResultTopic(names_), result);
    r_.Note(ForTerminal(label) + ": " + (logged.empty() ? r_.S(result) : ForTerminal(logged)));
  }

  Runner& r_;
  ha::TNames names_;
  std::string broker_;  // host:port, as messages name it
  bool dataFirst_;
  Language logLanguage_;
  mosquitto* mosq_ = nullptr;
  int connack_ = -1;
  bool connected_ = false;
  int offlineMid_ = -1;
  bool offlineSent_ = false;
  std::deque<std::string> queue_;
  std::string lastResult_;
  int inotify_ = -1;
  std::string registryName_;
  bool registryChanged_ = false;
  bool announce_ = false;  // asked for by a connection or Home Assistant's birth
  const HeldStopSignals* held_ = nullptr;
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
    // Not through a link that another user planted in a shared folder (one
    // naming a password of theirs), as a save would not follow it either.
    if (const std::string link = RefusedLinkOnTheWayTo(passwordFile); !link.empty())
      throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {link, S(kOtherUsersSharedLinkText)})};
    try {
      password = ReadWholeFile(passwordFile, kPasswordFileLimit);
    } catch (const EFileReadError& e) {
      throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {passwordFile, ReadRefusalReason(e)})};
    }
    // Said whatever --quiet says: the password is no secret there.
    struct stat st {};
    if (::stat(passwordFile.c_str(), &st) == 0 && (st.st_mode & S_IROTH) != 0)
      *env_.Err << "zecon-cli: " << S("{} は他のユーザーも読めます (chmod o-r)", {passwordFile}) << "\n";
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
    const std::string device = portPath_.empty() ? PortPath(profile_, ComPortName(portIndex_)) : portPath_;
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
