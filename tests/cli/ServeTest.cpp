// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve: the topics and configs it builds, and the service itself
// against a real broker (mosquitto on a loopback port of the test's own), the
// simulated unit, and a client of the test that plays Home Assistant.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "Cli.h"
#include "CliRun.h"
#include "CliSession.h"
#include "HomeAssistant.h"
#include "core/link/PosixSerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Mqtt.h"
#include "support/Pty.h"
#include "support/RealTicks.h"
#include "support/SimProcess.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// ---- What is built without a broker ------------------------------------------

TEST(HomeAssistantNames, ATopicLevelHoldsOnlyLettersDigitsUnderscoreAndHyphen) {
  // The list mixes MQTT's wildcards and level separator, a name that looks like an already escaped
  // one, bytes outside ASCII, an empty name and a single NUL. The NUL needs the counted
  // constructor, as a plain literal would end before it.
  const std::vector<std::string> makers = {"SONY", "A+B", "A#B", "a/b", "A_2BB", "A B", Sjis("ソニー"),
                                           std::string("\x81\x5c\x2b\x2f", 4), "", std::string(1, '\0')};
  std::set<std::string> levels;
  for (const std::string& maker : makers) {
    const std::string level = cli::ha::TopicLevel(maker);
    EXPECT_EQ(level.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
              std::string::npos)
        << level;
    levels.insert(level);
  }
  // Two makers never share a level: "A+B" is not "A_2BB".
  EXPECT_EQ(levels.size(), makers.size());
  EXPECT_EQ(cli::ha::TopicLevel("SONY"), "SONY");
  EXPECT_EQ(cli::ha::TopicLevel("A+B"), "A_2BB");
}

TEST(HomeAssistantNames, NodeIdsAndTopicWords) {
  // The host and the last part of the device path are joined by an underscore, and characters
  // unfit for a topic become hyphens: "living.lan" gives "living-lan", "usb-FTDI_A6+00" gives
  // "usb-FTDI_A6-00".
  EXPECT_EQ(cli::ha::DerivedNodeId("living.lan", "/dev/serial/by-id/usb-FTDI_A6+00"), "living-lan_usb-FTDI_A6-00");
  EXPECT_NE(cli::ha::DerivedNodeId("pc", "/dev/ttyUSB0"), cli::ha::DerivedNodeId("pc", "/dev/ttyUSB1"));
  for (const char* word : {"homeassistant", "a-b_c", "X"}) EXPECT_TRUE(cli::ha::IsTopicWord(word)) << word;
  // Besides the empty word and those with separators, wildcards or blanks, a word of 65 letters is
  // refused, so there is an upper length.
  for (const std::string& word : std::vector<std::string>{"", "a/b", "a+", "#", "a b", std::string(65, 'a')})
    EXPECT_FALSE(cli::ha::IsTopicWord(word)) << word;
}

TEST(HomeAssistantNames, ABrokerThatWentAwayIsTriedAgainLaterAndLaterUpToHalfAMinute) {
  // The next delay is computed from the last one alone. It doubles until 16, where the cap gives
  // 30 and not 32, and 30 then maps to itself.
  std::vector<int> delays = {cli::ha::kFirstReconnectDelay};
  while (delays.size() < 8) delays.push_back(cli::ha::NextReconnectDelay(delays.back()));
  EXPECT_EQ(delays, (std::vector<int>{1, 2, 4, 8, 16, 30, 30, 30}));
}

TEST(HomeAssistantNames, BrokerUrls) {
  using cli::ha::TBrokerUrl;
  // Without a port the scheme decides: 1883 for plain MQTT, 8883 for TLS. Brackets around an IPv6
  // address are stripped, so its colons are not mistaken for the port's. A port must be all digits
  // from 1 to 65535, and an "@" needs a user before it.
  const struct {
    const char* url;
    std::optional<TBrokerUrl> broker;
  } rows[] = {
      {"mqtt://broker", TBrokerUrl{false, "", "broker", 1883}},
      {"mqtt://ha@broker:1884", TBrokerUrl{false, "ha", "broker", 1884}},
      {"mqtts://broker", TBrokerUrl{true, "", "broker", 8883}},
      {"mqtt://[::1]:99", TBrokerUrl{false, "", "::1", 99}},
      {"mqtt://broker/", TBrokerUrl{false, "", "broker", 1883}},
      {"http://broker", std::nullopt},
      {"mqtt://", std::nullopt},
      {"mqtt://@broker", std::nullopt},
      {"mqtt://broker:", std::nullopt},
      {"mqtt://broker:0", std::nullopt},
      {"mqtt://broker:65536", std::nullopt},
      {"mqtt://broker:1x", std::nullopt},
      {"mqtt://bro ker", std::nullopt},
      {"broker", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(cli::ha::ParseBrokerUrl(row.url), row.broker) << row.url;
}

TEST(HomeAssistantNames, ALearningAskedByAScriptOrTheTextsValue) {
  using cli::ha::TLearnAsked;
  const struct {
    const char* json;
    std::optional<TLearnAsked> asked;
  } requests[] = {
      {R"({"maker": "SONY", "category": "TV2", "number": 3, "comment": "Down", "wait": 4})",
       TLearnAsked{"SONY", "TV2", 3, "Down", 4}},
      {R"({"maker": "ソニー", "category": "USER", "number": 1})", TLearnAsked{"ソニー", "USER", 1, "", 10}},
      {R"({"maker": "SONY", "category": "TV2", "number": "3"})", std::nullopt},
      {R"({"maker": "SONY", "category": "TV2", "number": 0})", std::nullopt},
      {R"({"maker": "SONY", "category": "TV2", "number": 100})", std::nullopt},
      {R"({"maker": "SONY", "category": "TV2", "number": 1.5})", std::nullopt},
      {R"({"maker": "SONY", "category": "TV2", "number": 3, "wait": -1})", std::nullopt},
      {R"({"maker": "SONY", "category": "TV2", "number": 3, "wait": 121})", std::nullopt},
      {R"({"maker": "SONY", "category": "TV2", "number": 3, "comment": 5})", std::nullopt},
      {R"({"category": "TV2", "number": 3})", std::nullopt},
      {R"(["SONY", "TV2", 3])", std::nullopt},
      {"SONY TV2 3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : requests) EXPECT_EQ(cli::ha::ParseLearnRequest(row.json), row.asked) << row.json;
  const struct {
    const char* text;
    std::optional<TLearnAsked> asked;
  } targets[] = {
      {"SONY TV2 3", TLearnAsked{"SONY", "TV2", 3, "", 10}},
      {"  SONY  USER 12 Lamp on  ", TLearnAsked{"SONY", "USER", 12, "Lamp on", 10}},
      {"SONY TV2", std::nullopt},
      {"SONY TV2 x", std::nullopt},
      {"SONY TV2 100", std::nullopt},
      {"SONY TV2 0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : targets) EXPECT_EQ(cli::ha::ParseLearnTarget(row.text), row.asked) << row.text;
}

TEST(HomeAssistantNames, AUrlHoldingAPasswordIsToldApartFromAUserAndAPort) {
  const struct {
    const char* url;
    bool password;
  } rows[] = {
      {"mqtt://ha:s3cret@broker", true},      {"mqtts://ha:@broker:8883", true}, {"mqtt://ha:p@ss@broker", true},
      {"mqtt://ha@broker:1884", false},       {"mqtt://ha@[::1]:99", false},     {"mqtt://[::1]:99", false},
      {"mqtt://broker:1883", false},          {"", false},                       {"ha:pw@broker", false},
  };
  for (const auto& row : rows) EXPECT_EQ(cli::ha::UrlHoldsPassword(row.url), row.password) << row.url;
}

TEST(HomeAssistantNames, OneButtonPerKeyNamedAfterTheEntryAPressSends) {
  // Seven lines give four buttons: the two entries of TV2 number 2 share one key, and TV2 number 9
  // and USER number 99 yield none.
  const std::vector<std::string> lines = {
      Sjis("Acme TV2 1 CODE Power 10*"),   Sjis("Acme TV2 2 CODE Up 11*"), Sjis("Acme TV2 2 DATA Loud 0"),
      Sjis("Acme TV2 9 CODE Nine 12*"),  // a button the panel lacks
      Sjis("Acme USER 2 CODE Light 13*"), Sjis("Acme USER 99 DATA Kept 1"), Sjis("Acme VTR2 1 CODE 電源 14*")};
  // Both settings of the send order are tried, because they decide which of a key's two entries
  // gives the name. Keys with one entry keep their name either way.
  for (const bool dataFirst : {false, true}) {
    const std::vector<cli::ha::TButtonEntity> buttons = cli::ha::ButtonEntities(lines, dataFirst);
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].Name, "Acme TV2 電源 Power");
    EXPECT_EQ(buttons[1].Name, dataFirst ? "Acme TV2 大 Loud" : "Acme TV2 大 Up");
    EXPECT_EQ(buttons[2].Name, "Acme USER Light");
    // The caption and the comment are the same: once.
    EXPECT_EQ(buttons[3].Name, "Acme VTR2 電源");
    EXPECT_EQ(buttons[1].ObjectId(), "Acme-TV2-2");
  }
}

TEST(HomeAssistantNames, EveryConfigCarriesTheDeviceAndTheAvailability) {
  cli::ha::TNames names;
  names.NodeId = "pc_ttyUSB0";
  names.DeviceName = "Living room";
  names.Version = "1.2";
  cli::ha::TButtonEntity button{Sjis("A/B"), "TV2", 1, "A/B TV2 電源"};
  const cli::ha::TConfig configs[] = {cli::ha::ButtonConfig(names, button), cli::ha::ClockConfig(names),
                                      cli::ha::ResultConfig(names)};
  EXPECT_EQ(configs[0].Topic, "homeassistant/button/pc_ttyUSB0/A_2FB-TV2-1/config");
  EXPECT_EQ(configs[1].Topic, "homeassistant/button/pc_ttyUSB0/clock/config");
  EXPECT_EQ(configs[2].Topic, "homeassistant/sensor/pc_ttyUSB0/result/config");
  // No manufacturer: the unit's maker is not known, and it is not ZeCon.
  const json device = {{"identifiers", {"zecon-pc_ttyUSB0"}},
                       {"name", "Living room"},
                       {"model", "ZEKU-17"},
                       {"sw_version", "1.2"}};
  std::set<std::string> uniqueIds;
  for (const cli::ha::TConfig& config : configs) {
    const json j = json::parse(config.Payload);
    EXPECT_EQ(j["device"], device);
    EXPECT_EQ(j["availability_topic"], "zecon/pc_ttyUSB0/availability");
    uniqueIds.insert(j["unique_id"].get<std::string>());
  }
  EXPECT_EQ(uniqueIds.size(), 3u);
  const json press = json::parse(configs[0].Payload);
  EXPECT_EQ(press["name"], "A/B TV2 電源");
  EXPECT_EQ(press["command_topic"], "zecon/pc_ttyUSB0/A_2FB-TV2-1/press");
  EXPECT_EQ(press["payload_press"], "PRESS");
  EXPECT_EQ(press["unique_id"], "zecon-pc_ttyUSB0-A_2FB-TV2-1");
  EXPECT_EQ(json::parse(configs[2].Payload)["state_topic"], "zecon/pc_ttyUSB0/result");
}

// ---- Against a real broker ---------------------------------------------------

using test::Child;
using test::FreePort;
using test::HaClient;
using test::Message;

// The unit's port held by another program, as the window holds it during an
// exchange (an exclusive flock on the device), until Release.
class HeldPort {
 public:
  // The lock belongs to the open file, not to the process, so close-on-exec matters: a child that
  // inherited the descriptor would keep the port locked after Release.
  explicit HeldPort(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    // LOCK_NB makes a taken port fail at once instead of blocking. The descriptor is then closed,
    // so Held is true exactly when the lock was obtained.
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) Release();
  }
  ~HeldPort() { Release(); }
  bool Held() const { return fd_ >= 0; }
  // Closing the descriptor drops the lock with it. Setting it to -1 makes a second call harmless,
  // which the destructor relies on after an explicit Release.
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The "cmd" of every command entry of a simulated unit's log, in order.
std::vector<std::string> Commands(const std::string& logPath) { return test::SimLogCommands(logPath); }

const char* const kSignal = "2010FE01F4FF";
const char* const kNode = "unit1";
// The service publishes the outcome of presses here, and tests wait on it before they read the
// unit's log.
const std::string kResult = std::string("zecon/") + kNode + "/result";
const std::string kSent = "送信しました";

std::string PressTopic(const std::string& objectId) { return std::string("zecon/") + kNode + "/" + objectId + "/press"; }

class ServeFixture : public test::FormTest {
 public:
  void SetUp() override {
    // Kept for the whole test, so that a broker started again listens where the service and new
    // clients expect it.
    port = FreePort();
    StartBroker();
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--no-pace", "--log", dir.File("serve.log")});
    ASSERT_TRUE(sim->Running()) << sim->Error();
    servicePort = sim->TerminalPath();
    // TV2 number 2 has a CODE and a DATA entry, which makes the send order visible. The maker
    // "A+#/" holds both MQTT wildcards and the level separator, so a topic built without escaping
    // would break subscriptions.
    test::WriteBytes(dir.File("reg.txt"), std::string("SONY TV2 1 CODE Power 10*\r\n") + "SONY TV2 2 CODE Up 11*\r\n" +
                                              "SONY TV2 2 DATA Vol " + kSignal + "\r\n" +
                                              "SONY TV2 4 CODE Mute 12*\r\n" + "A+#/ USER 2 CODE Light 13*\r\n");
    test::WriteBytes(dir.File("serve.ini"), "[Com]\r\nFirstSend=0\r\n");
    // Comes after StartBroker, as the client needs a listening broker to connect to.
    ha = std::make_unique<HaClient>(port);
  }

  // `more`: further lines of the broker's configuration.
  void StartBroker(const std::string& more = "allow_anonymous true\n") {
    // The new process starts before the assignment destroys the old one, and both use the same
    // port. A test that replaces the broker therefore stops the old one first.
    broker = test::StartBroker(port, dir.File("broker.conf"), dir.File("broker.err"), more);
  }

  std::unique_ptr<Child> StartService(std::vector<std::string> extra = {}, std::string url = {},
                                      std::vector<std::pair<std::string, std::string>> environment = {},
                                      const std::string& errName = "serve.err") {
    if (url.empty()) url = "mqtt://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> args = {ZECON_CLI_PATH,
                                     "--config",
                                     dir.File("serve.ini"),
                                     "--registry",
                                     dir.File("reg.txt"),
                                     "--port",
                                     servicePort,
                                     "serve",
                                     "--mqtt",
                                     url,
                                     "--node-id",
                                     kNode};
    args.insert(args.end(), extra.begin(), extra.end());
    environment.emplace_back("LANG", "C");
    return std::make_unique<Child>(args, dir.File(errName), environment);
  }
  std::string Log(const std::string& errName = "serve.err") const { return test::ReadBytes(dir.File(errName)); }

  // The service's stop: offline published, exit 0.
  void StopService(std::unique_ptr<Child>& service) {
    // The exit status is awaited first; the broker then still has to pass the offline message on,
    // hence the wait. The caller keeps the stopped process object.
    EXPECT_EQ(service->Stop(), 0) << Log();
    EXPECT_TRUE(ha->WaitForPayload(std::string("zecon/") + kNode + "/availability", "offline")) << Log();
  }

  // Waits until the service's log holds `text`; false after 30 s.
  bool LogShows(const std::string& text, const std::string& errName = "serve.err") const {
    for (const auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms))
      if (Log(errName).find(text) != std::string::npos) return true;
    return false;
  }

  // The count covers what the present client has seen since it was created. A second service start
  // seen by the same client therefore needs 2, while a newly made client begins again at 1.
  bool Online(std::size_t count = 1) {
    return ha->WaitForPayload(std::string("zecon/") + kNode + "/availability", "online", count);
  }
  // Counts messages on exactly this topic whatever their payload, so an empty one that clears a
  // config counts as well.
  static std::size_t ConfigsOf(const std::vector<Message>& all, const std::string& topic) {
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const Message& m) { return m.topic == topic; }));
  }

  int port = 0;
  // The unit's terminal that StartService gives the service.
  std::string servicePort;
  // Members are destroyed in reverse order, so the client and the unit go before the broker they
  // may still be talking to.
  std::unique_ptr<Child> broker;
  std::unique_ptr<test::SimProcess> sim;
  std::unique_ptr<HaClient> ha;
};

TEST_F(ServeFixture, DiscoveryAnnouncesEveryButtonTheClockAndTheResult) {
  auto service = StartService({"--name", "Living room"});
  ASSERT_TRUE(Online()) << Log();
  const std::string prefix = std::string("homeassistant/button/") + kNode + "/";
  const std::vector<std::string> topics = {prefix + "SONY-TV2-1/config", prefix + "SONY-TV2-2/config",
                                           prefix + "SONY-TV2-4/config", prefix + "A_2B_23_2F-USER-2/config",
                                           prefix + "clock/config",
                                           std::string("homeassistant/sensor/") + kNode + "/result/config"};
  // "online" having arrived does not prove that all six configs have, so the test waits for the
  // whole set before it parses them.
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return std::all_of(topics.begin(), topics.end(), [&](const std::string& t) {
      return std::any_of(all.begin(), all.end(), [&](const Message& m) { return m.topic == t; });
    });
  })) << Log();
  std::map<std::string, std::string> last = ha->Last();
  std::set<std::string> uniqueIds;
  for (const std::string& topic : topics) {
    // A topic that is missing from the map would give an empty text and a parse error; the fatal
    // wait above rules that out.
    const json config = json::parse(last[topic]);
    EXPECT_EQ(config["device"]["name"], "Living room") << topic;
    EXPECT_EQ(config["device"]["model"], "ZEKU-17") << topic;
    EXPECT_EQ(config["device"]["identifiers"], json::array({std::string("zecon-") + kNode})) << topic;
    uniqueIds.insert(config["unique_id"].get<std::string>());
  }
  EXPECT_EQ(uniqueIds.size(), topics.size());
  // FirstSend DATA: button 2 is named after its DATA entry.
  EXPECT_EQ(json::parse(last[prefix + "SONY-TV2-2/config"])["name"], "SONY TV2 大 Vol");
  EXPECT_EQ(json::parse(last[prefix + "A_2B_23_2F-USER-2/config"])["name"], "A+#/ USER Light");
  // Every topic stays within its levels: no maker byte made a wildcard or a level.
  for (const Message& m : ha->Messages()) {
    EXPECT_EQ(m.topic.find_first_of("+#"), std::string::npos) << m.topic;
  }
  StopService(service);
  // The configs and the availability are retained: a Home Assistant that
  // starts later still finds them.
  HaClient late(port);
  // A broker marks a message as retained when it delivers it to a new subscriber, not when it
  // passes on a live one. That is why a second client is needed to see the flag.
  EXPECT_TRUE(late.WaitFor([&](const std::vector<Message>& all) {
    return std::any_of(all.begin(), all.end(), [&](const Message& m) {
      return m.retain && m.topic == prefix + "SONY-TV2-1/config";
    });
  }));
  EXPECT_TRUE(late.WaitForPayload(std::string("zecon/") + kNode + "/availability", "offline"));
}

TEST_F(ServeFixture, APressSendsWhatTheWindowsPressSends) {
  // The window's presses against a unit of its own.
  test::SimProcess windowSim({"--no-pace", "--log", dir.File("window.log")});
  ASSERT_TRUE(windowSim.Running()) << windowSim.Error();
  const std::string path = windowSim.TerminalPath();
  PosixSerialPort serial([path](const std::string&) { return path; });
  platform.serialOverride = &serial;
  form = std::make_unique<TZeControll>(platform, profile);
  form->GetParam();
  form->ReadRegistry(dir.File("reg.txt"));
  form->OperationPage.ComboTv.SetText("SONY");
  form->OperationPage.ComboExt.SetText("A+#/");
  form->OperationPage.UserChange();
  form->EnvironmentPage.FirstSend.SetItemIndex(0);
  for (auto* button : {&form->OperationPage.TvPower, &form->OperationPage.VolUp, &form->OperationPage.Mute}) {
    test::ClickOnRealTicks(*form, [&] { form->OperationPage.TvClick(button); });
    ASSERT_FALSE(form->Timer.Enabled());
  }
  test::ClickOnRealTicks(*form, [&] { form->OperationPage.ExtClick(&form->OperationPage.Ext2); });

  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  std::size_t results = 0;
  for (const char* id : {"SONY-TV2-1", "SONY-TV2-2", "SONY-TV2-4", "A_2B_23_2F-USER-2"}) {
    ha->Publish(PressTopic(id), "PRESS");
    ASSERT_TRUE(ha->WaitForPayload(kResult, kSent, ++results)) << id << "\n" << Log();
  }
  const std::vector<std::string> window = Commands(dir.File("window.log"));
  ASSERT_EQ(window.size(), 4u) << Status();
  EXPECT_EQ(Commands(dir.File("serve.log")), window);
  StopService(service);
  // One line a press on the log, after the one of the connection.
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1 + 4) << log;
}

TEST_F(ServeFixture, OnlyALivePressIsActedOnNeitherARetainedOneNorOtherPayloads) {
  // A press left retained on the broker, from some time before the service started.
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS", true);
  // The client sees its own message come back, which proves that the broker has it before the
  // service subscribes.
  ASSERT_TRUE(ha->WaitForPayload(PressTopic("SONY-TV2-1"), "PRESS"));
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  // Near misses matter as much as size: lower case, the right word with a NUL behind it (counted
  // as six bytes), and nothing at all. The first one is 1 << 20 = 1048576 bytes, the number looked
  // for in the log below.
  const std::vector<std::string> junk = {std::string(1 << 20, 'x'), "{\"press\": true}", "PRESS; rm -rf / $(id)`id`",
                                         "press", std::string("PRESS\0", 6), ""};
  for (const std::string& payload : junk) ha->Publish(PressTopic("SONY-TV2-4"), payload);
  ha->Publish(PressTopic("NOBODY-TV2-1"), "PRESS");
  // The valid press goes last and serves as a marker: once its result is there, the messages
  // before it have been dealt with, and the log can be checked for what must not have been sent.
  ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  // Only the live press of button 4 reached the unit.
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"12*"});
  StopService(service);
  const std::string log = Log();
  EXPECT_NE(log.find("retained"), std::string::npos) << log;
  EXPECT_NE(log.find("(1048576 bytes)"), std::string::npos) << log;
  EXPECT_NE(log.find("no such button"), std::string::npos) << log;
  // The payloads themselves never reach the log.
  EXPECT_EQ(log.find("rm -rf"), std::string::npos) << log;
}

TEST_F(ServeFixture, ABurstOfAHundredPressesIsSentInOrder) {
  auto service = StartService({"-q"});
  ASSERT_TRUE(Online()) << Log();
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    // Every third press is the power button, so the order starts 10*, 12*, 12*, 10*. A swapped or
    // lost press would shift this pattern, which a single repeated button could not show.
    const bool power = i % 3 == 0;
    ha->Publish(PressTopic(power ? "SONY-TV2-1" : "SONY-TV2-4"), "PRESS");
    expected.push_back(power ? "10*" : "12*");
  }
  // All hundred results are awaited first, as the unit's log is complete only then.
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent, 100)) << Log();
  EXPECT_EQ(Commands(dir.File("serve.log")), expected);
  StopService(service);
  // -q: nothing but what went wrong.
  EXPECT_EQ(Log(), "");
}

TEST_F(ServeFixture, TheClockButtonSetsTheDateAndTheTime) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("clock"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  const std::vector<std::string> commands = Commands(dir.File("serve.log"));
  // One press gives one result but two commands. The count is checked fatally because both
  // positions are indexed next.
  ASSERT_EQ(commands.size(), 2u);
  // The date's then the time's parameter command, as "clock --from-pc" sends them.
  EXPECT_TRUE(std::regex_match(commands[0], std::regex(R"(\*\*20[0-9]{6}\*)"))) << commands[0];
  EXPECT_TRUE(std::regex_match(commands[1], std::regex(R"(\*\*[0-9]{6}\*)"))) << commands[1];
  StopService(service);
}

TEST_F(ServeFixture, AnUnreachableBrokerEndsTheStartWithAStatusOfItsOwn) {
  auto service = StartService({}, "mqtt://127.0.0.1:" + std::to_string(FreePort()));
  // Not the port's status: a script or systemd tells the two apart.
  static_assert(cli::kExitBrokerFailed != cli::kExitPortFailed);
  EXPECT_EQ(service->Wait(), cli::kExitBrokerFailed);
  EXPECT_EQ(cli::kExitBrokerFailed, 6);
  EXPECT_NE(Log().find("cannot connect to 127.0.0.1:"), std::string::npos) << Log();
}

TEST_F(ServeFixture, ARegistryChangeIsAnnouncedAndARemovedButtonCleared) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string prefix = std::string("homeassistant/button/") + kNode + "/";
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, prefix + "SONY-TV2-4/config") == 1; }));
  // Saved as the window saves: another file put in the registry's place.
  test::WriteBytes(dir.File("reg.new"), "SONY TV2 1 CODE Power 10*\r\nSONY TV2 3 CODE Down 15*\r\n");
  // The rename puts a different file under the same name, so the service has to notice a change of
  // the name and not just writes to the file it first read.
  ASSERT_EQ(std::rename(dir.File("reg.new").c_str(), dir.File("reg.txt").c_str()), 0);
  // In MQTT an empty retained message deletes the retained one, and Home Assistant removes an
  // entity whose config becomes empty.
  EXPECT_TRUE(ha->WaitForPayload(prefix + "SONY-TV2-4/config", "")) << Log();
  EXPECT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, prefix + "SONY-TV2-3/config") == 1; }));
  // Read without a wait, so this counts on the second removal having arrived by the time the new
  // button's config has.
  EXPECT_EQ(ha->Last()[prefix + "A_2B_23_2F-USER-2/config"], "");
  // An edit in place is followed too; a file gone keeps the last good set and says why.
  test::WriteBytes(dir.File("reg.txt"), "SONY TV2 1 CODE Power 10*\r\nSONY TV2 3 CODE Down 16*\r\n");
  // Pressed straight after the edit: the answer must be 16* and not the 15* of the replaced file,
  // so the new content has to be in use before this press is sent.
  ha->Publish(PressTopic("SONY-TV2-3"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"16*"});
  ASSERT_EQ(std::remove(dir.File("reg.txt").c_str()), 0);
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return !all.empty() && std::any_of(all.begin(), all.end(), [&](const Message& m) {
      return m.topic == kResult && m.payload.find("を読み込めません") != std::string::npos;
    });
  })) << Log();
  // An empty payload here would mean that losing the file had cleared the buttons.
  EXPECT_NE(ha->Last()[prefix + "SONY-TV2-1/config"], "");
  StopService(service);
}

TEST_F(ServeFixture, TwoServicesOnOneBrokerNeverCollide) {
  test::SimProcess secondSim({"--no-pace", "--log", dir.File("second.log")});
  ASSERT_TRUE(secondSim.Running()) << secondSim.Error();
  // Node ids as they are derived: from the host and each unit's device.
  auto serve = [&](const std::string& terminal, const std::string& err) {
    return std::make_unique<Child>(
        std::vector<std::string>{ZECON_CLI_PATH, "--config", dir.File("serve.ini"), "--registry", dir.File("reg.txt"),
                                 "--port", terminal, "serve", "--mqtt", "mqtt://127.0.0.1:" + std::to_string(port)},
        dir.File(err), std::vector<std::pair<std::string, std::string>>{{"LANG", "C"}});
  };
  auto first = serve(sim->TerminalPath(), "first.err");
  auto second = serve(secondSim.TerminalPath(), "second.err");
  // zecon/<node>/availability of each.
  std::vector<std::string> nodes;
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    std::set<std::string> online;
    for (const Message& m : all)
      if (m.payload == "online" && m.topic.rfind("zecon/", 0) == 0) online.insert(m.topic);
    // The condition runs again as messages arrive, so the list is rebuilt each time instead of
    // growing.
    nodes.clear();
    // Cuts the 6 characters of "zecon/" from the front and "/availability" from the end, which
    // leaves the node id.
    for (const std::string& t : online) nodes.push_back(t.substr(6, t.size() - 6 - std::string("/availability").size()));
    return online.size() == 2;
  })) << test::ReadBytes(dir.File("first.err")) << test::ReadBytes(dir.File("second.err"));
  ASSERT_NE(nodes[0], nodes[1]);
  const auto configOf = [&](const std::string& node) {
    const std::string topic = "homeassistant/button/" + node + "/SONY-TV2-1/config";
    EXPECT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, topic) >= 1; }));
    return json::parse(ha->Last()[topic]);
  };
  const json a = configOf(nodes[0]), b = configOf(nodes[1]);
  EXPECT_NE(a["unique_id"], b["unique_id"]);
  EXPECT_NE(a["device"]["identifiers"], b["device"]["identifiers"]);
  EXPECT_NE(a["command_topic"], b["command_topic"]);
  // Each press reaches its own unit only.
  ha->Publish(a["command_topic"].get<std::string>(), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload("zecon/" + nodes[0] + "/result", kSent));
  const std::string log0 = dir.File("serve.log"), log1 = dir.File("second.log");
  // The ids come out of a sorted set and do not tell which unit they belong to. The log with
  // exactly one command identifies it, and the two checks below then require 10* there and nothing
  // in the other.
  const bool zeroIsFirst = Commands(log0).size() == 1;
  EXPECT_EQ(Commands(zeroIsFirst ? log0 : log1), std::vector<std::string>{"10*"});
  EXPECT_EQ(Commands(zeroIsFirst ? log1 : log0), std::vector<std::string>{});
  EXPECT_EQ(first->Stop(), 0);
  // The other service is ended by SIGINT, so both ways of stopping must give status 0.
  EXPECT_EQ(second->Stop(SIGINT), 0);
}

TEST_F(ServeFixture, ATlsBrokerIsTrustedThroughItsCaAndRefusedWithAnother) {
  // A test CA, a certificate of the broker for 127.0.0.1 signed by it, and a second CA that signed nothing.
  const auto run = [&](const std::vector<std::string>& args) {
    Child c(args, dir.File("openssl.err"));
    ASSERT_EQ(c.Wait(), 0) << test::ReadBytes(dir.File("openssl.err"));
  };
  for (const char* ca : {"ca", "other"})
    run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.File(std::string(ca) + ".key"),
         "-out", dir.File(std::string(ca) + ".pem"), "-days", "2", "-subj", std::string("/CN=ZeCon test ") + ca});
  run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.File("server.key"), "-out",
       dir.File("server.csr"), "-subj", "/CN=127.0.0.1"});
  test::WriteBytes(dir.File("san.ext"), "subjectAltName=IP:127.0.0.1\n");
  run({"openssl", "x509", "-req", "-in", dir.File("server.csr"), "-CA", dir.File("ca.pem"), "-CAkey",
       dir.File("ca.key"), "-CAcreateserial", "-out", dir.File("server.pem"), "-days", "2", "-extfile",
       dir.File("san.ext")});
  ha.reset();
  broker->Stop();
  // As root the broker would read its key as the user "mosquitto", who may not enter the test's folder.
  StartBroker("allow_anonymous true\nuser root\ncafile " + dir.File("ca.pem") + "\ncertfile " +
              dir.File("server.pem") + "\nkeyfile " + dir.File("server.key") + "\n");
  ha = std::make_unique<HaClient>(port, nullptr, nullptr, dir.File("ca.pem"));
  // The broker listens with TLS: what the test leaves retained there comes back.
  ha->Publish("test/probe", "1", true);
  ASSERT_TRUE(ha->WaitForPayload("test/probe", "1")) << test::ReadBytes(dir.File("broker.err"));
  const std::string url = "mqtts://127.0.0.1:" + std::to_string(port);
  {
    auto refused = StartService({"--mqtt-ca", dir.File("other.pem")}, url);
    EXPECT_EQ(refused->Wait(), cli::kExitBrokerFailed);
    EXPECT_NE(Log().find("cannot connect to 127.0.0.1:" + std::to_string(port) + ": "), std::string::npos) << Log();
  }
  auto trusted = StartService({"--mqtt-ca", dir.File("ca.pem")}, url);
  ASSERT_TRUE(Online()) << Log() << test::ReadBytes(dir.File("broker.err"));
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  StopService(trusted);
}

TEST_F(ServeFixture, AnUnknownHostEndsTheStartWithTheBrokersStatus) {
  auto service = StartService({}, "mqtt://no-such-host.invalid");
  EXPECT_EQ(service->Wait(), cli::kExitBrokerFailed);
  EXPECT_NE(Log().find("cannot connect to no-such-host.invalid:1883: "), std::string::npos) << Log();
}

TEST_F(ServeFixture, AKilledServiceIsShownOfflineByItsLastWill) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  // SIGKILL leaves the process no chance to publish anything, so the offline message has to come
  // from the broker, which got it as the will at connection time.
  service->Stop(SIGKILL);
  EXPECT_TRUE(ha->WaitForPayload(std::string("zecon/") + kNode + "/availability", "offline"));
}

TEST_F(ServeFixture, HomeAssistantsBirthMessageAnnouncesEverythingAgain) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string config = std::string("homeassistant/button/") + kNode + "/SONY-TV2-1/config";
  // The first config must have been seen before the birth message goes out, or the count of two
  // below could not be told from a late first announcement.
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, config) >= 1; }));
  ha->Publish("homeassistant/status", "online");
  EXPECT_TRUE(Online(2)) << Log();
  // Counted without a further wait, so this relies on the configs being published ahead of the
  // second "online".
  EXPECT_GE(ConfigsOf(ha->Messages(), config), 2u);
  StopService(service);
}

TEST_F(ServeFixture, ABrokerThatRestartsIsConnectedToAgainAndToldEverything) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  // A new client is made after the restart, so its counts start at zero and "online" can only come
  // from the new broker.
  ha.reset();
  ASSERT_EQ(broker->Stop(), 0);
  StartBroker();
  ha = std::make_unique<HaClient>(port);
  // The new broker holds nothing retained: what it has, the service published again.
  ASSERT_TRUE(Online()) << Log();
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return ConfigsOf(all, std::string("homeassistant/button/") + kNode + "/SONY-TV2-1/config") >= 1;
  }));
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"10*"});
  EXPECT_NE(Log().find("connecting again"), std::string::npos) << Log();
  StopService(service);
}

TEST_F(ServeFixture, EachReconnectionIsToldOnTheLog) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string reconnected = "reconnected to 127.0.0.1:" + std::to_string(port);
  const auto told = [&] {
    const std::string log = Log();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = log.find(reconnected, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(told(), 0u);
  for (std::size_t restart = 1; restart <= 2; ++restart) {
    ha.reset();
    ASSERT_EQ(broker->Stop(), 0);
    StartBroker();
    ha = std::make_unique<HaClient>(port);
    // Said once the broker has taken the connection: before "online" goes out.
    ASSERT_TRUE(Online()) << Log();
    EXPECT_EQ(told(), restart) << Log();
    EXPECT_LT(Log().rfind("was lost"), Log().rfind(reconnected)) << Log();
  }
  StopService(service);
}

TEST_F(ServeFixture, ThePortIsFreeBetweenTwoPresses) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  // zecon-cli send beside the service, on the same unit.
  test::CliRun cli;
  cli.env.Ticks = cli::CliSession::RealTicks;
  // Run while the service is still up: a service that kept the port locked between presses would
  // make this fail.
  const test::CliResult r = cli({"--config", dir.File("serve.ini"), "--registry", dir.File("reg.txt"), "--port",
                                 sim->TerminalPath(), "send", "SONY", "TV2", "4"});
  EXPECT_EQ(r.status, 0) << r.err;
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent, 2)) << Log();
  // Both programs feed the same unit, so its one log shows the command line's 12* between the two
  // presses.
  EXPECT_EQ(Commands(dir.File("serve.log")), (std::vector<std::string>{"10*", "12*", "10*"}));
  StopService(service);
}

TEST_F(ServeFixture, APasswordFromTheEnvironmentOrAFileAndAWrongOne) {
  broker->Stop();
  test::WriteBytes(dir.File("passwords"), "");
  Child make({"mosquitto_passwd", "-b", dir.File("passwords"), "ha", "s3cret"}, dir.File("passwd.err"));
  ASSERT_EQ(make.Wait(), 0) << test::ReadBytes(dir.File("passwd.err"));
  StartBroker("allow_anonymous false\npassword_file " + dir.File("passwords") + "\n");
  // Connected once the broker listens.
  ha = std::make_unique<HaClient>(port, "ha", "s3cret");
  const std::string url = "mqtt://ha@127.0.0.1:" + std::to_string(port);
  {
    auto wrong = StartService({}, url, {{"ZECON_MQTT_PASSWORD", "wrong"}});
    EXPECT_EQ(wrong->Wait(), cli::kExitBrokerFailed);
    EXPECT_NE(Log().find("cannot connect to 127.0.0.1:" + std::to_string(port) + ": "), std::string::npos) << Log();
  }
  {
    // The file stands before the environment.
    test::WriteBytes(dir.File("password"), "s3cret\n");
    auto right = StartService({"--mqtt-password-file", dir.File("password")}, url,
                              {{"ZECON_MQTT_PASSWORD", "wrong"}});
    ASSERT_TRUE(Online(1)) << Log();
    StopService(right);
  }
  auto fromEnvironment = StartService({}, url, {{"ZECON_MQTT_PASSWORD", "s3cret"}});
  ASSERT_TRUE(Online(2)) << Log();
  StopService(fromEnvironment);
}

// ---- The password's edges ----------------------------------------------------

TEST_F(ServeFixture, ThePasswordLeavesTheEnvironmentOnceReadAndAUrlHoldingOneIsRefused) {
  broker->Stop();
  test::WriteBytes(dir.File("passwords"), "");
  Child make({"mosquitto_passwd", "-b", dir.File("passwords"), "ha", "s3cret"}, dir.File("passwd.err"));
  ASSERT_EQ(make.Wait(), 0) << test::ReadBytes(dir.File("passwd.err"));
  StartBroker("allow_anonymous false\npassword_file " + dir.File("passwords") + "\n");
  ha = std::make_unique<HaClient>(port, "ha", "s3cret");
  {
    // The user's other programs read a process's environment in /proc.
    auto service = StartService({}, "mqtt://ha@127.0.0.1:" + std::to_string(port), {{"ZECON_MQTT_PASSWORD", "s3cret"}});
    ASSERT_TRUE(Online()) << Log();
    const std::string environment = test::ReadBytes("/proc/" + std::to_string(service->Pid()) + "/environ");
    EXPECT_NE(environment.find("LANG=C"), std::string::npos);
    EXPECT_EQ(environment.find("s3cret"), std::string::npos);
    StopService(service);
  }
  // user:password@ is no user name: refused, pointing at the file, and never repeated.
  auto refused = StartService({}, "mqtt://ha:s3cret@127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(refused->Wait(), cli::kExitRefused) << Log();
  EXPECT_NE(Log().find("a password cannot stand in the URL: put it in the file of --mqtt-password-file"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("s3cret"), std::string::npos) << Log();
}

TEST_F(ServeFixture, APortHeldForAMomentIsTriedAgainAndOneHeldForLongIsReportedInTheWindowsWords) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  {
    HeldPort held(sim->TerminalPath());
    ASSERT_TRUE(held.Held());
    ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
    // Let the first try find the port held.
    std::this_thread::sleep_for(500ms);
    // Released while the service is still trying, so the same press must get through without a new
    // message. The log check below shows that it was sent once.
    held.Release();
    ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  }
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"10*"});
  {
    HeldPort held(sim->TerminalPath());
    ASSERT_TRUE(held.Held());
    ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
    // The port stays held during this whole wait, so the service has to give up by itself and
    // report the failure.
    ASSERT_TRUE(ha->WaitForPayload(kResult, "COM1 open error!")) << Log();
  }
  // The log says which device and why.
  EXPECT_NE(Log().find(sim->TerminalPath() + " could not be opened: "), std::string::npos) << Log();
  ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  // The second success belongs to the press made just now. The single 12* in the log shows that
  // the failed press was dropped and not sent later.
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent, 2)) << Log();
  EXPECT_EQ(Commands(dir.File("serve.log")), (std::vector<std::string>{"10*", "12*"}));
  StopService(service);
}

// The presses the log says were refused for a full queue: a line for the
// first, then lines with the count of those after it.
std::size_t RefusedOnTheLog(const std::string& log) {
  std::size_t refused = 0;
  for (std::size_t at = 0; (at = log.find("too many presses are waiting; this one was refused", at)) != std::string::npos;
       ++at)
    ++refused;
  const std::regex more(R"(too many presses are waiting; ([0-9]+) more were refused)");
  for (auto m = std::sregex_iterator(log.begin(), log.end(), more); m != std::sregex_iterator(); ++m)
    refused += std::stoul((*m)[1].str());
  return refused;
}

// Lines of `log` that hold `text`.
std::size_t LinesHolding(const std::string& log, const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = log.find(text, at)) != std::string::npos; ++at) ++lines;
  return lines;
}

TEST_F(ServeFixture, AFullQueueRefusesAPressAndSaysSoOnTheSensorAndTheLog) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  // The port held, so that the first exchange lasts while the rest arrive.
  HeldPort held(sim->TerminalPath());
  ASSERT_TRUE(held.Held());
  const int presses = 106;
  std::vector<std::string> pressed;
  for (int i = 0; i < presses; ++i) {
    const bool power = i % 2 == 0;
    ha->Publish(PressTopic(power ? "SONY-TV2-1" : "SONY-TV2-4"), "PRESS");
    pressed.push_back(power ? "10*" : "12*");
  }
  const std::string refusal = "要求が多すぎます。押下を受け付けませんでした";
  ASSERT_TRUE(ha->WaitForPayload(kResult, refusal)) << Log();
  ASSERT_TRUE(LogShows("more were refused")) << Log();
  held.Release();
  // Every press has its result: sent, or refused.
  std::size_t refused = 0;
  for (const auto deadline = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    refused = RefusedOnTheLog(Log());
    if (HaClient::Count(ha->Messages(), kResult, kSent) + refused == presses) break;
  }
  ASSERT_EQ(HaClient::Count(ha->Messages(), kResult, kSent) + refused, static_cast<std::size_t>(presses)) << Log();
  // A hundred waited while one was being sent (or a hundred and one were
  // read before the first began); the last ones to arrive were refused.
  EXPECT_GE(refused, 5u);
  EXPECT_LE(refused, 6u);
  pressed.resize(presses - refused);
  EXPECT_EQ(Commands(dir.File("serve.log")), pressed);
  StopService(service);
}

// ---- Floods --------------------------------------------------------------------

TEST_F(ServeFixture, AFloodOfRefusedPressesIsToldOnceASecondOnTheLogAndTheSensor) {
  // Every press the test makes reaches the service, however many wait at the broker.
  ha.reset();
  broker->Stop();
  StartBroker("allow_anonymous true\nmax_queued_messages 0\n");
  ha = std::make_unique<HaClient>(port);
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const auto began = std::chrono::steady_clock::now();
  const std::size_t presses = 3000;
  {
    // Held all along: the queue fills, and is told the port is held, again and again.
    HeldPort held(sim->TerminalPath());
    ASSERT_TRUE(held.Held());
    for (std::size_t i = 0; i < presses; ++i) ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
    ha->Publish(PressTopic("SONY-TV2-1"), "queued?");
    ASSERT_TRUE(LogShows("ignored a message that is no press")) << Log();
    ASSERT_TRUE(ha->WaitForPayload(kResult, "COM1 open error!")) << Log();
  }
  // Each press told: ended (its own line) or refused (counted on the log).
  const std::string ended = "SONY TV2 電源 Power: ";
  for (const auto deadline = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    const std::string log = Log();
    if (LinesHolding(log, ended) + RefusedOnTheLog(log) == presses) break;
  }
  const std::string log = Log();
  ASSERT_EQ(LinesHolding(log, ended) + RefusedOnTheLog(log), presses) << log;
  ASSERT_GT(RefusedOnTheLog(log), 0u) << log;
  // At most a line, and a retained publish on the sensor, each second the service ran.
  const auto seconds =
      static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
                                   .count());
  EXPECT_LE(LinesHolding(log, "too many presses are waiting"), seconds + 2) << log;
  EXPECT_LE(HaClient::Count(ha->Messages(), kResult, "要求が多すぎます。押下を受け付けませんでした"), seconds + 2);
  StopService(service);
}

TEST_F(ServeFixture, RepeatedBirthMessagesAreAnsweredAtMostOnceInAFewSeconds) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string availability = std::string("zecon/") + kNode + "/availability";
  const auto began = std::chrono::steady_clock::now();
  const int births = 500;
  for (int i = 0; i < births; ++i) ha->Publish("homeassistant/status", "online");
  // Taken in order: once this is told, every birth has been read.
  ha->Publish(PressTopic("SONY-TV2-1"), "queued?");
  ASSERT_TRUE(LogShows("ignored a message that is no press")) << Log();
  // The first is answered at once, and the last start of Home Assistant
  // still finds everything: one more answer once the few seconds are over.
  ASSERT_TRUE(Online(3)) << Log();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
  EXPECT_LE(HaClient::Count(ha->Messages(), availability, "online"), static_cast<std::size_t>(3 + seconds / 5));
  StopService(service);
}

TEST_F(ServeFixture, ABrokerAwayForLongerIsTriedLessOftenAndPressesMadeMeanwhileAreNotReplayed) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  ha.reset();
  ASSERT_EQ(broker->Stop(), 0);
  // The delays run 1, 2, 4, so seeing 4 means that two attempts after the first have failed and
  // the service is now waiting again.
  ASSERT_TRUE(LogShows("connecting again in 4 s")) << Log();
  const std::string log = Log();
  // A text that is missing gives npos, the largest value, so the comparison also fails when the
  // earlier delay was never logged.
  EXPECT_LT(log.find("connecting again in 1 s"), log.find("connecting again in 2 s")) << log;
  EXPECT_LT(log.find("connecting again in 2 s"), log.find("connecting again in 4 s")) << log;
  // Home Assistant is back first and presses while the service still waits.
  StartBroker();
  ha = std::make_unique<HaClient>(port);
  // Not retained, so the broker does not keep it for a service that has yet to subscribe.
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  // Only the press made once the service was back reached the unit.
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"12*"});
  StopService(service);
}

// True once process `pid` has `path` open; false after 30 s.
bool HasOpen(pid_t pid, const std::string& path) {
  // Each entry in this folder is a link to an open file. If the process has gone, the iterator is
  // empty, and a descriptor closed in between gives an empty link, so both simply count as not
  // open.
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(folder, error))
      if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
  }
  return false;
}

TEST_F(ServeFixture, AStopDuringAnExchangeEndsItAtTheNextTickWithThePortClosedAndSaysOffline) {
  // A unit that never answers: the exchange waits tick after tick.
  test::SimProcess silent({"--no-pace", "--silent"});
  ASSERT_TRUE(silent.Running()) << silent.Error();
  // Set before StartService, which reads it, so the service talks to the silent unit and not to
  // the fixture's own.
  servicePort = silent.TerminalPath();
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const pid_t pid = service->Pid();
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  // Seeing the device open proves that the exchange has begun; a stop sent earlier would test an
  // idle service instead.
  ASSERT_TRUE(HasOpen(pid, silent.TerminalPath())) << Log();
  StopService(service);
  // The interrupted press still gets its result, so the sensor does not go on showing an older
  // one.
  EXPECT_TRUE(ha->WaitForPayload(kResult, "中断しました")) << Log();
  EXPECT_NE(Log().find("interrupted"), std::string::npos) << Log();
  // Nothing of the service holds the port now.
  HeldPort after(silent.TerminalPath());
  // The lock is tried without waiting, so it succeeds only if no other open file holds it.
  EXPECT_TRUE(after.Held());
}

// ---- Faults found by a probe against a real broker ---------------------------

// The sensor's messages so far that hold `text`.
std::size_t ResultsHolding(const std::vector<Message>& all, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const Message& m) {
    return m.topic == kResult && m.payload.find(text) != std::string::npos;
  }));
}

TEST_F(ServeFixture, QueuedPressesOfAButtonASaveRemovedAreRefusedAndNeverSetTheClock) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string prefix = std::string("homeassistant/button/") + kNode + "/";
  const std::string removed = "そのボタンは登録ファイルから削除されました";
  {
    // The first press waits on a held port while five of button 4 queue behind it.
    HeldPort held(sim->TerminalPath());
    ASSERT_TRUE(held.Held());
    ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
    for (int i = 0; i < 5; ++i) ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
    // Messages are taken in order: once this one is told, the five wait in the queue.
    ha->Publish(PressTopic("SONY-TV2-4"), "queued?");
    ASSERT_TRUE(LogShows("ignored a message that is no press")) << Log();
    // Saved without button 4, as the window saves.
    test::WriteBytes(dir.File("reg.new"), "SONY TV2 1 CODE Power 10*\r\n");
    ASSERT_EQ(std::rename(dir.File("reg.new").c_str(), dir.File("reg.txt").c_str()), 0);
    ASSERT_TRUE(ha->WaitForPayload(prefix + "SONY-TV2-4/config", "")) << Log();
  }
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ResultsHolding(all, removed) == 5; }))
      << Log();
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  // No clock command ("**20..."), only the press made after.
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"10*"});
  StopService(service);
  const std::string log = Log();
  EXPECT_EQ(log.find("set the clock"), std::string::npos) << log;
  std::size_t told = 0;
  for (std::size_t at = 0; (at = log.find(": that button was removed from the registry", at)) !=
                           std::string::npos;
       ++at)
    ++told;
  EXPECT_EQ(told, 5u) << log;
}

TEST_F(ServeFixture, ABrokerThatRestartsWhilePressesWaitIsConnectedToAgainAtOnce) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  // Twenty presses on a held port: each is tried for seconds, the queue for a minute.
  HeldPort held(sim->TerminalPath());
  ASSERT_TRUE(held.Held());
  for (int i = 0; i < 20; ++i) ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(LogShows("could not be opened")) << Log();
  ha.reset();
  ASSERT_EQ(broker->Stop(), 0);
  StartBroker();
  ha = std::make_unique<HaClient>(port);
  // Back and subscribed while the queue still waits on the port.
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  held.Release();
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    const std::vector<std::string> commands = Commands(dir.File("serve.log"));
    return !commands.empty() && commands.back() == "12*";
  }, 120s)) << Log();
  StopService(service);
}

TEST_F(ServeFixture, AGoodReadOfTheRegistryClearsTheSensorsReadError) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string unreadable = "を読み込めません";
  ASSERT_EQ(std::remove(dir.File("reg.txt").c_str()), 0);
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ResultsHolding(all, unreadable) >= 1; }))
      << Log();
  test::WriteBytes(dir.File("reg.txt"), "SONY TV2 1 CODE Power 10*\r\n");
  EXPECT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    const auto last = std::find_if(all.rbegin(), all.rend(), [](const Message& m) { return m.topic == kResult; });
    return last != all.rend() && last->payload.find(unreadable) == std::string::npos;
  })) << Log();
  // Nor is it told again at the next connection.
  ha.reset();
  ASSERT_EQ(broker->Stop(), 0);
  StartBroker();
  ha = std::make_unique<HaClient>(port);
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  EXPECT_EQ(ResultsHolding(ha->Messages(), unreadable), 0u) << Log();
  StopService(service);
}

// ---- What today's Home Assistant reads ---------------------------------------

TEST_F(ServeFixture, TheConfigsCarryTheEntityIdTheOriginAndTheCategoriesTodaysHomeAssistantReads) {
  test::WriteBytes(dir.File("reg.txt"), std::string("Acme TV2 1 CODE Power 10*\r\nAcme TV2 3 DATA None ") + kSignal +
                                            "\r\nA+#/ USER 2 CODE Light 13*\r\n");
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string button = std::string("homeassistant/button/") + kNode + "/";
  const std::map<std::string, std::string> expected = {
      {button + "Acme-TV2-1/config", "button.zecon_unit1_acme_tv2_1"},
      {button + "Acme-TV2-3/config", "button.zecon_unit1_acme_tv2_3"},
      {button + "A_2B_23_2F-USER-2/config", "button.zecon_unit1_a_2b_23_2f_user_2"},
      {button + "clock/config", "button.zecon_unit1_clock"},
      {std::string("homeassistant/sensor/") + kNode + "/result/config", "sensor.zecon_unit1_result"}};
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return std::all_of(expected.begin(), expected.end(), [&](const auto& e) { return ConfigsOf(all, e.first) >= 1; });
  })) << Log();
  std::map<std::string, std::string> last = ha->Last();
  for (const auto& [topic, entityId] : expected) {
    const json config = json::parse(last[topic]);
    EXPECT_EQ(config["default_entity_id"], entityId) << topic;
    // object_id is no longer read; unique_id is what existing installations keep.
    EXPECT_FALSE(config.contains("object_id")) << topic;
    EXPECT_EQ(config["o"]["name"], "ZeCon") << topic;
    EXPECT_TRUE(config["o"].contains("sw")) << topic;
    EXPECT_FALSE(config["device"].contains("manufacturer")) << topic;
  }
  EXPECT_EQ(json::parse(last[button + "Acme-TV2-1/config"])["unique_id"], std::string("zecon-") + kNode + "-Acme-TV2-1");
  EXPECT_FALSE(json::parse(last[button + "Acme-TV2-1/config"]).contains("entity_category"));
  EXPECT_EQ(json::parse(last[button + "clock/config"])["entity_category"], "config");
  EXPECT_EQ(json::parse(last[std::string("homeassistant/sensor/") + kNode + "/result/config"])["entity_category"],
            "diagnostic");
  // A DATA entry made without a comment: the registry's "None" is no name.
  EXPECT_EQ(json::parse(last[button + "Acme-TV2-3/config"])["name"], "Acme TV2 小");
  StopService(service);
}

TEST_F(ServeFixture, AButtonRemovedWhileTheServiceWasStoppedIsClearedAtItsStart) {
  const std::string prefix = std::string("homeassistant/button/") + kNode + "/";
  // Left retained by an earlier run whose registry still had a button of the maker OLD.
  ha->Publish(prefix + "OLD-TV2-1/config", R"({"name": "OLD TV2 1"})", true);
  ha->Publish(std::string("homeassistant/sensor/") + kNode + "/gone/config", R"({"name": "gone"})", true);
  // Another node's config is not the service's to clear.
  ha->Publish("homeassistant/button/othernode/OLD-TV2-1/config", R"({"name": "other"})", true);
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return ConfigsOf(all, "homeassistant/button/othernode/OLD-TV2-1/config") == 1;
  }));
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  EXPECT_TRUE(ha->WaitForPayload(prefix + "OLD-TV2-1/config", "")) << Log();
  EXPECT_TRUE(ha->WaitForPayload(std::string("homeassistant/sensor/") + kNode + "/gone/config", "")) << Log();
  StopService(service);
  // What it has stays; the other node's config too.
  std::map<std::string, std::string> last = ha->Last();
  EXPECT_NE(last[prefix + "SONY-TV2-1/config"], "");
  EXPECT_NE(last[prefix + "clock/config"], "");
  EXPECT_NE(last["homeassistant/button/othernode/OLD-TV2-1/config"], "");
  HaClient late(port);
  EXPECT_TRUE(late.WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, prefix + "SONY-TV2-1/config") >= 1; }));
  EXPECT_EQ(ConfigsOf(late.Messages(), prefix + "OLD-TV2-1/config"), 0u);
}

TEST_F(ServeFixture, AConnectivitySensorSaysWhetherTheUnitAnswersWhileTheButtonsStayAvailable) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string unit = std::string("zecon/") + kNode + "/unit";
  const std::string config = std::string("homeassistant/binary_sensor/") + kNode + "/unit/config";
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, config) >= 1; })) << Log();
  const json announced = json::parse(ha->Last()[config]);
  EXPECT_EQ(announced["device_class"], "connectivity");
  EXPECT_EQ(announced["state_topic"], unit);
  EXPECT_EQ(announced["entity_category"], "diagnostic");
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(unit, "ON")) << Log();
  {
    // A port that does not open: off, and the buttons still available.
    HeldPort held(sim->TerminalPath());
    ASSERT_TRUE(held.Held());
    ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
    ASSERT_TRUE(ha->WaitForPayload(unit, "OFF")) << Log();
  }
  EXPECT_EQ(ha->Last()[std::string("zecon/") + kNode + "/availability"], "online");
  // On again once an exchange is answered.
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(unit, "ON", 2)) << Log();
  StopService(service);
}

TEST_F(ServeFixture, AUnitThatDoesNotAnswerTurnsTheConnectivitySensorOff) {
  test::SimProcess silent({"--no-pace", "--silent"});
  ASSERT_TRUE(silent.Running()) << silent.Error();
  servicePort = silent.TerminalPath();
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(std::string("zecon/") + kNode + "/unit", "OFF", 1)) << Log();
  EXPECT_EQ(ha->Last()[std::string("zecon/") + kNode + "/availability"], "online");
  StopService(service);
}

// ---- A held port -------------------------------------------------------------

TEST_F(ServeFixture, PressesWaitingBehindAPortStillHeldAfterItsTriesAreToldAtOnce) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string held = "COM1 open error!";
  {
    HeldPort port(sim->TerminalPath());
    ASSERT_TRUE(port.Held());
    for (int i = 0; i < 5; ++i) ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
    ha->Publish(PressTopic("SONY-TV2-1"), "queued?");
    ASSERT_TRUE(LogShows("ignored a message that is no press")) << Log();
    // The first press's tries end...
    ASSERT_TRUE(ha->WaitForPayload(kResult, held)) << Log();
  }
  // ...and the four behind it were told with it: none was left to find the port free.
  ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  EXPECT_EQ(HaClient::Count(ha->Messages(), kResult, held), 5u) << Log();
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{"12*"});
  StopService(service);
}

// ---- A stop ----------------------------------------------------------------

TEST_F(ServeFixture, AStopTellsEveryPressNotSentAndWhetherTheCutExchangeReachedTheUnit) {
  // The test plays a unit that answers the first handshake, takes the command and then says nothing.
  test::Pty unit;
  ASSERT_TRUE(unit.Ok());
  servicePort = unit.Path();
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  for (int i = 0; i < 3; ++i) ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  ha->Publish(PressTopic("SONY-TV2-4"), "queued?");
  ASSERT_TRUE(LogShows("ignored a message that is no press")) << Log();
  std::string line;
  bool answered = false;
  for (const auto deadline = std::chrono::steady_clock::now() + 30s;
       line.find("10*") == std::string::npos && std::chrono::steady_clock::now() < deadline;) {
    pollfd p{unit.Master(), POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    char chunk[256];
    const ssize_t n = read(unit.Master(), chunk, sizeof chunk);
    if (n <= 0) continue;
    line.append(chunk, static_cast<std::size_t>(n));
    if (!answered && line.find('Q') != std::string::npos) answered = unit.SendToPort("A");
  }
  ASSERT_NE(line.find("10*"), std::string::npos) << line << "\n" << Log();
  StopService(service);
  const std::string log = Log();
  EXPECT_NE(log.find("SONY TV2 電源 Power: interrupted (what was sent had reached the unit)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("stopping with 3 presses not sent"), std::string::npos) << log;
  std::size_t told = 0;
  for (std::size_t at = 0; (at = log.find("SONY TV2 MUTE Mute: not sent: the service stopped", at)) != std::string::npos;
       ++at)
    ++told;
  EXPECT_EQ(told, 3u) << log;
  EXPECT_TRUE(ha->WaitForPayload(kResult, "サービスの終了で送信しませんでした", 3)) << Log();
}

// ---- Every way a registry is replaced ---------------------------------------

TEST_F(ServeFixture, ARegistryReplacedByALinkOrWrittenThroughOneIsFollowed) {
  std::filesystem::create_directory(dir.File("sub"));
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string reg = dir.File("reg.txt");
  const auto announced = [&](const std::string& maker) {
    const std::string topic = std::string("homeassistant/button/") + kNode + "/" + maker + "-TV2-1/config";
    return ha->WaitFor([&](const std::vector<Message>& all) {
      return std::any_of(all.begin(), all.end(), [&](const Message& m) { return m.topic == topic && !m.payload.empty(); });
    });
  };
  const auto entry = [](const std::string& maker) { return maker + " TV2 1 CODE Power 10*\r\n"; };
  std::size_t gone = 0;
  const auto removed = [&] {
    ASSERT_EQ(std::remove(reg.c_str()), 0);
    ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ResultsHolding(all, "を読み込めません") > gone; }))
        << Log();
    ++gone;
  };
  const struct {
    const char* how;
    std::function<void()> change;
    const char* maker;
  } steps[] = {
      {"a symbolic link made in its place (ln -s)",
       [&] {
         removed();
         test::WriteBytes(dir.File("sub/real.txt"), entry("LINKA"));
         ASSERT_EQ(symlink("sub/real.txt", reg.c_str()), 0);
       },
       "LINKA"},
      {"the link's file written in its own folder", [&] { test::WriteBytes(dir.File("sub/real.txt"), entry("LINKB")); },
       "LINKB"},
      {"a hard link made in its place (ln)",
       [&] {
         removed();
         test::WriteBytes(dir.File("sub/hard.txt"), entry("HARDA"));
         ASSERT_EQ(link(dir.File("sub/hard.txt").c_str(), reg.c_str()), 0);
       },
       "HARDA"},
      {"written through its other hard link", [&] { test::WriteBytes(dir.File("sub/hard.txt"), entry("HARDB")); },
       "HARDB"},
  };
  for (const auto& step : steps) {
    step.change();
    ASSERT_TRUE(announced(step.maker)) << step.how << "\n" << Log();
  }
  StopService(service);
}

// ---- A registry that reads as nothing ------------------------------------------

TEST_F(ServeFixture, ARegistryThatYieldsNoButtonKeepsTheAnnouncedOnesAndSaysWhy) {
  // A maker of bytes that are not CP932 beside the good ones.
  test::WriteBytes(dir.File("reg.txt"), std::string("SONY TV2 1 CODE Power 10*\r\nSONY TV2 4 CODE Mute 12*\r\n") +
                                            "\xFF\xFE TV2 1 CODE Bad 13*\r\n");
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string prefix = std::string("homeassistant/button/") + kNode + "/";
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, prefix + "SONY-TV2-4/config") >= 1; }))
      << Log();
  EXPECT_NE(Log().find("is not shown to Home Assistant: _FF_FE-TV2-1"), std::string::npos) << Log();
  const std::string noButton = "にボタンがありません";
  std::mt19937 random(26);
  std::string junk(3000, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  std::size_t told = 0;
  for (const std::string& content : {std::string(), junk}) {
    test::WriteBytes(dir.File("reg.new"), content);
    ASSERT_EQ(std::rename(dir.File("reg.new").c_str(), dir.File("reg.txt").c_str()), 0);
    // Said on the sensor (or why the file cannot be read), and nothing cleared.
    ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
      return ResultsHolding(all, noButton) + ResultsHolding(all, "を読み込めません") > told;
    })) << Log();
    ++told;
    for (const Message& m : ha->Messages())
      EXPECT_FALSE(m.topic.rfind(prefix, 0) == 0 && m.payload.empty()) << m.topic << "\n" << Log();
  }
  EXPECT_NE(Log().find("holds no button; the buttons read before stay"), std::string::npos) << Log();
  // A file with buttons again: what it lacks is cleared, the sensor's word ended.
  test::WriteBytes(dir.File("reg.txt"), "SONY TV2 1 CODE Power 10*\r\n");
  ASSERT_TRUE(ha->WaitForPayload(prefix + "SONY-TV2-4/config", "")) << Log();
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    const auto last = std::find_if(all.rbegin(), all.rend(), [](const Message& m) { return m.topic == kResult; });
    return last != all.rend() && last->payload.empty();
  })) << Log();
  EXPECT_NE(ha->Last()[prefix + "SONY-TV2-1/config"], "");
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  // No name with U+FFFD was ever announced.
  for (const Message& m : ha->Messages()) EXPECT_EQ(m.payload.find("\xEF\xBF\xBD"), std::string::npos) << m.topic;
  StopService(service);
}

// ---- Two services, one node id ---------------------------------------------

TEST_F(ServeFixture, ASecondServiceOfTheSameNodeIdSaysSoAndExitsUnlessToldToTakeOver) {
  const std::string availability = std::string("zecon/") + kNode + "/availability";
  // "online" left retained by a service that is gone: no one answers, the start goes on.
  ha->Publish(availability, "online", true);
  ASSERT_TRUE(ha->WaitForPayload(availability, "online"));
  auto first = StartService({}, {}, {}, "first.err");
  ASSERT_TRUE(LogShows("connected to", "first.err")) << Log("first.err");
  ASSERT_TRUE(Online(2)) << Log("first.err");

  auto second = StartService({}, {}, {}, "second.err");
  ASSERT_TRUE(LogShows("is connected to", "second.err")) << Log("second.err");
  EXPECT_EQ(second->Wait(), 1) << Log("second.err");
  EXPECT_NE(Log("second.err").find(std::string("a service of node ") + kNode), std::string::npos)
      << Log("second.err");
  // The first was never knocked off, and still presses.
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log("first.err");
  EXPECT_EQ(Log("first.err").find("was lost"), std::string::npos) << Log("first.err");

  // Told to: the third takes the node, the first stops (and does not come back to knock it off).
  auto third = StartService({"--take-over"}, {}, {}, "third.err");
  ASSERT_TRUE(LogShows("another service took the place", "first.err")) << Log("first.err") << Log("third.err");
  EXPECT_EQ(first->Wait(), 1) << Log("first.err");
  EXPECT_EQ(Log("first.err").find("was lost"), std::string::npos) << Log("first.err");
  ASSERT_TRUE(Online(3)) << Log("third.err");
  ha->Publish(PressTopic("SONY-TV2-4"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent, 2)) << Log("third.err");
  EXPECT_EQ(Commands(dir.File("serve.log")), (std::vector<std::string>{"10*", "12*"}));
  EXPECT_EQ(ha->Last()[availability], "online");
  EXPECT_EQ(third->Stop(), 0) << Log("third.err");
  EXPECT_TRUE(ha->WaitForPayload(availability, "offline")) << Log("third.err");
}

// ---- Learning from Home Assistant ---------------------------------------------

TEST_F(ServeFixture, ALearningFromAScriptRegistersWhatLearnRegisterWouldAndAnnouncesTheButton) {
  test::WriteBytes(dir.File("before.txt"), test::ReadBytes(dir.File("reg.txt")));
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string learn = std::string("zecon/") + kNode + "/learn";
  // Refused as learn --register refuses, before the unit is asked.
  const struct {
    const char* payload;
    const char* said;
  } refusals[] = {
      {R"({"maker": "SONY", "category": "USER", "number": 3})", "ユーザに登録するにはコメントを入力して下さい"},
      {R"({"maker": "", "category": "TV2", "number": 3})", "メーカーが指定されていません"},
      {R"({"maker": "ELEVENBYTES", "category": "TV2", "number": 3})", "メーカー名は10バイト迄です"},
      {R"({"maker": "SONY", "category": "TV3", "number": 3})", "そのボタンは指定出来ません"},
      {"SONY TV2 3", "そのボタンは指定出来ません"},
  };
  for (const auto& row : refusals) {
    ha->Publish(learn, row.payload);
    ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ResultsHolding(all, row.said) > 0; }))
        << row.payload << "\n" << Log();
  }
  EXPECT_EQ(Commands(dir.File("serve.log")), std::vector<std::string>{}) << Log();

  ha->Publish(learn, R"({"maker": "SONY", "category": "TV2", "number": 3, "comment": "Down", "wait": 2})");
  ASSERT_TRUE(ha->WaitForPayload(kResult, "信号を学習させて下さい")) << Log();
  // A press made while the unit waits for the remote waits for the learning.
  ha->Publish(PressTopic("SONY-TV2-1"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, "SONY TV2 3 に信号を登録しました")) << Log();
  const std::string config = std::string("homeassistant/button/") + kNode + "/SONY-TV2-3/config";
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, config) >= 1; })) << Log();
  EXPECT_EQ(json::parse(ha->Last()[config])["name"], "SONY TV2 小 Down");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent)) << Log();
  const std::vector<std::string> commands = Commands(dir.File("serve.log"));
  ASSERT_EQ(commands.size(), 3u) << Log();
  EXPECT_EQ(commands[0], "L99");
  EXPECT_EQ(commands[1], "D199");
  EXPECT_EQ(commands[2], "10*");
  // The new button presses what it learned.
  ha->Publish(PressTopic("SONY-TV2-3"), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, kSent, 2)) << Log();
  StopService(service);

  // zecon-cli learn --register on a unit of its own, from the same file, writes the same file.
  test::SimProcess other({"--no-pace"});
  ASSERT_TRUE(other.Running()) << other.Error();
  test::CliRun cli;
  cli.env.Ticks = cli::CliSession::RealTicks;
  const test::CliResult r = cli({"--config", dir.File("serve.ini"), "--registry", dir.File("before.txt"), "--port",
                                 other.TerminalPath(), "learn", "--register", "SONY", "TV2", "3", "--comment", "Down"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), test::ReadBytes(dir.File("before.txt")));
}

TEST_F(ServeFixture, TheTextAndTheLearnButtonLearnIntoTheButtonTyped) {
  auto service = StartService();
  ASSERT_TRUE(Online()) << Log();
  const std::string text = std::string("homeassistant/text/") + kNode + "/learn-button/config";
  const std::string button = std::string("homeassistant/button/") + kNode + "/learn/config";
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return ConfigsOf(all, text) >= 1 && ConfigsOf(all, button) >= 1;
  })) << Log();
  const json textConfig = json::parse(ha->Last()[text]), buttonConfig = json::parse(ha->Last()[button]);
  EXPECT_EQ(buttonConfig["name"], "学習");
  const std::string target = std::string("zecon/") + kNode + "/learn-button";
  EXPECT_EQ(textConfig["state_topic"], target);
  EXPECT_TRUE(std::regex_match("SONY USER 3 Lamp", std::regex(textConfig["pattern"].get<std::string>())));
  EXPECT_FALSE(std::regex_match("SONY TV 3", std::regex(textConfig["pattern"].get<std::string>())));
  // 学習 with no button typed yet: refused, nothing asked of the unit.
  ha->Publish(buttonConfig["command_topic"].get<std::string>(), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, "そのボタンは指定出来ません")) << Log();
  ha->Publish(textConfig["command_topic"].get<std::string>(), "SONY USER 3 Lamp");
  ASSERT_TRUE(ha->WaitForPayload(target, "SONY USER 3 Lamp")) << Log();
  ha->Publish(buttonConfig["command_topic"].get<std::string>(), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, "信号を学習させて下さい")) << Log();
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) {
    return HaClient::Count(all, kResult, "SONY USER 3 に信号を登録しました") >= 1;
  }, 60s)) << Log();
  const std::string config = std::string("homeassistant/button/") + kNode + "/SONY-USER-3/config";
  ASSERT_TRUE(ha->WaitFor([&](const std::vector<Message>& all) { return ConfigsOf(all, config) >= 1; })) << Log();
  EXPECT_EQ(json::parse(ha->Last()[config])["name"], "SONY USER Lamp");
  EXPECT_EQ(Commands(dir.File("serve.log")), (std::vector<std::string>{"L99", "D199"}));
  StopService(service);
  // The button typed is kept over a restart: the retained value is read back.
  auto again = StartService();
  ASSERT_TRUE(Online(2)) << Log();
  ha->Publish(buttonConfig["command_topic"].get<std::string>(), "PRESS");
  ASSERT_TRUE(ha->WaitForPayload(kResult, "信号を学習させて下さい", 2)) << Log();
  StopService(again);
}

}  // namespace
}  // namespace zecon
