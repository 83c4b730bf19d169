// SPDX-License-Identifier: GPL-3.0-or-later
// A real MQTT broker for tests and benchmarks: Debian's mosquitto on a free
// loopback port with a configuration of its own, and a client that plays
// Home Assistant (subscribed to everything, keeping what arrives).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zecon::test {

using namespace std::chrono_literals;

// A loopback port nobody listens on now.
inline int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  close(s);
  return ntohs(a.sin_port);
}

// A child process with standard error into a file; SIGKILLed if still running at the end.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& errFile,
        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status after `signal`, or -1 when it did not exit by itself.
  int Stop(int signal = SIGTERM) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    return Wait();
  }
  // `usage`, when given, receives what the child used (its peak resident size among it).
  int Wait(rusage* usage = nullptr) {
    int status = 0;
    wait4(pid_, &status, 0, usage);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // -1 once it has been waited for.
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

struct Message {
  std::string topic, payload;
  bool retain = false;
};

// Plays Home Assistant: subscribes to everything and keeps what arrives.
class HaClient {
 public:
  explicit HaClient(int port, const char* user = nullptr, const char* password = nullptr,
                    const std::string& caFile = {}) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(nullptr, true, this);
    // A publish right after an acknowledgement goes out at once rather than
    // waiting for the broker's delayed ACK, so a press's timing is the service's.
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
    if (user) mosquitto_username_pw_set(mosq_, user, password);
    if (!caFile.empty()) mosquitto_tls_set(mosq_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
      auto* c = static_cast<HaClient*>(self);
      std::lock_guard lock(c->mutex_);
      c->messages_.push_back({m->topic, std::string(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
      c->changed_.notify_all();
    });
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void*, int rc) {
      if (rc == 0) mosquitto_subscribe(m, nullptr, "#", 1);
    });
    // The broker has just been started: connected to once it listens.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (mosquitto_connect(mosq_, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    mosquitto_loop_start(mosq_);
  }
  ~HaClient() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }

  void Publish(const std::string& topic, const std::string& payload, bool retain = false) {
    mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
  }

  // Waits until the messages so far satisfy `done`; false at the deadline.
  bool WaitFor(const std::function<bool(const std::vector<Message>&)>& done, std::chrono::seconds limit = 30s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(messages_); });
  }
  bool WaitForPayload(const std::string& topic, const std::string& payload, std::size_t count = 1) {
    return WaitFor([&](const std::vector<Message>& all) { return Count(all, topic, payload) >= count; });
  }
  static std::size_t Count(const std::vector<Message>& all, const std::string& topic, const std::string& payload) {
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const Message& m) {
      return m.topic == topic && m.payload == payload;
    }));
  }
  std::vector<Message> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // The last payload of each topic, as a retained state would be.
  std::map<std::string, std::string> Last() {
    std::map<std::string, std::string> last;
    for (const Message& m : Messages()) last[m.topic] = m.payload;
    return last;
  }

 private:
  mosquitto* mosq_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Message> messages_;
};

// Starts mosquitto on 127.0.0.1:`port` with no persistence; `more` holds
// further lines of its configuration. The configuration is written to
// `confFile`, the broker's standard error to `errFile`.
inline std::unique_ptr<Child> StartBroker(int port, const std::string& confFile, const std::string& errFile,
                                          const std::string& more = "allow_anonymous true\n") {
  std::ofstream(confFile, std::ios::binary | std::ios::trunc)
      << "listener " << port << " 127.0.0.1\npersistence false\n" << more;
  return std::make_unique<Child>(std::vector<std::string>{"mosquitto", "-c", confFile}, errFile);
}

}  // namespace zecon::test
