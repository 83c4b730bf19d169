// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve with its lircd socket and its phone page: the whole service
// as a program, against the simulated unit, spoken to by Debian's irsend and
// irw (package lirc), by curl, by the real mosquitto beside them, and by
// headless Chromium as a phone. What reaches the unit is read from the
// simulator's log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "PhonePageScript.h"
#include "core/link/PosixSerialPort.h"
#include "core/text/Cp932.h"
#include "serve/HttpListener.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/LircTools.h"
#include "support/Mqtt.h"
#include "support/RealTicks.h"
#include "support/SimProcess.h"

extern char** environ;

namespace zecon {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::Lines;
using test::RunTool;
using test::Tool;
using test::TTool;

const std::string kSent = "送信しました";
const char* const kNode = "unit1";

// The unit's port held by another program, as the window holds it during an
// exchange (an exclusive flock on the device).
class HeldPort {
 public:
  explicit HeldPort(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~HeldPort() {
    if (fd_ >= 0) close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether process `pid` has a Unix socket that is connected (its connect has
// returned: the service's next poll accepts it); false after 30 s.
bool HasConnectedUnixSocket(pid_t pid) {
  for (const auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    std::set<std::string> inodes;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
      if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string num, refs, protocol, flags, type, state, inode;
      fields >> num >> refs >> protocol >> flags >> type >> state >> inode;
      if (state == "03" && inodes.count(inode)) return true;
    }
  }
  return false;
}

class ServeListeners : public test::FormTest {
 public:
  void SetUp() override {
    if (!test::HaveIrsend()) GTEST_SKIP() << "irsend and irw (package lirc; tools/install-deps) are not installed";
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--no-pace", "--log", dir.File("unit.log")});
    ASSERT_TRUE(sim->Running()) << sim->Error();
    test::WriteBytes(dir.File("reg.txt"), std::string("SONY TV2 1 CODE Power 10*\r\n") + "SONY TV2 2 CODE Up 11*\r\n" +
                                              "SONY TV2 2 DATA Vol 2010FE01F4FF\r\n" + "SONY TV2 4 CODE Mute 12*\r\n" +
                                              "SONY USER 2 CODE Light 13*\r\n" + "Acme TV2 1 CODE Power 14*\r\n");
    // FirstSend DATA: button 2 sends its signal.
    test::WriteBytes(dir.File("serve.ini"), "[Com]\r\nFirstSend=0\r\n");
    runtime = dir.File("run");
    std::filesystem::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    socket = runtime + "/lirc/lircd";
  }

  // The service with `serve`'s arguments; lircd's default socket is in the
  // test's runtime folder, the page's token in its state folder.
  std::unique_ptr<Child> StartService(const std::vector<std::string>& serveArgs, const std::string& err = "serve.err") {
    std::vector<std::string> args = {ZECON_CLI_PATH, "--config", dir.File("serve.ini"), "--registry", dir.File("reg.txt"),
                                     "--port",       sim->TerminalPath(), "serve"};
    args.insert(args.end(), serveArgs.begin(), serveArgs.end());
    return std::make_unique<Child>(args, dir.File(err),
                                   std::vector<std::pair<std::string, std::string>>{
                                       {"LANG", "C"}, {"XDG_RUNTIME_DIR", runtime}, {"XDG_STATE_HOME", dir.File("state")}});
  }
  std::string Log(const std::string& err = "serve.err") const { return test::ReadBytes(dir.File(err)); }
  // Waits until the service's log holds `text`; false after 30 s.
  bool LogShows(const std::string& text, const std::string& err = "serve.err") const {
    for (const auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms))
      if (Log(err).find(text) != std::string::npos) return true;
    return false;
  }
  bool Listening(const std::string& err = "serve.err") const {
    return LogShows("listening with lircd's protocol on " + socket + "\n", err);
  }
  std::vector<std::string> Commands() const { return test::SimLogCommands(dir.File("unit.log")); }
  TTool Irsend(std::vector<std::string> args) const {
    args.insert(args.begin(), {"irsend", "-d", socket});
    return RunTool(args);
  }
  // Waits until the unit's log holds `count` commands; false after 60 s.
  bool UnitTook(std::size_t count) const {
    for (const auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms))
      if (Commands().size() >= count) return true;
    return false;
  }
  // Saved as the window saves: another file put in the registry's place.
  void SaveRegistry(const std::string& text) {
    test::WriteBytes(dir.File("reg.new"), text);
    ASSERT_EQ(std::rename(dir.File("reg.new").c_str(), dir.File("reg.txt").c_str()), 0);
  }

  std::unique_ptr<test::SimProcess> sim;
  std::string runtime, socket;
};

// ---- lircd's clients ----------------------------------------------------------

TEST_F(ServeListeners, IrsendCommandLinesPressWhatTheWindowPressesAndAreAnsweredAsLircdAnswers) {
  // The window's presses, on a unit of its own: what each key must send.
  std::map<std::string, std::vector<std::string>> window;
  {
    test::SimProcess windowSim({"--no-pace", "--log", dir.File("window.log")});
    ASSERT_TRUE(windowSim.Running()) << windowSim.Error();
    const std::string path = windowSim.TerminalPath();
    PosixSerialPort serial([path](const std::string&) { return path; });
    platform.serialOverride = &serial;
    form = std::make_unique<TZeControll>(platform, profile);
    form->GetParam();
    form->ReadRegistry(dir.File("reg.txt"));
    form->OperationPage.ComboTv.SetText("SONY");
    form->OperationPage.ComboExt.SetText("SONY");
    form->OperationPage.UserChange();
    form->EnvironmentPage.FirstSend.SetItemIndex(0);
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"TV2_1", [&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); }},
        {"TV2_2", [&] { form->OperationPage.TvClick(&form->OperationPage.VolUp); }},
        {"TV2_4", [&] { form->OperationPage.TvClick(&form->OperationPage.Mute); }},
        {"USER_2", [&] { form->OperationPage.ExtClick(&form->OperationPage.Ext2); }},
    };
    for (const auto& [key, click] : presses) {
      const std::size_t before = test::SimLogCommands(dir.File("window.log")).size();
      test::ClickOnRealTicks(*form, click);
      ASSERT_FALSE(form->Timer.Enabled()) << key;
      const std::vector<std::string> all = test::SimLogCommands(dir.File("window.log"));
      window[key].assign(all.begin() + static_cast<long>(before), all.end());
      ASSERT_FALSE(window[key].empty()) << key << " " << Status();
    }
    form.reset();
    platform.serialOverride = nullptr;
  }
  // The DATA entry of button 2 goes first, as FirstSend says.
  ASSERT_NE(window["TV2_2"], std::vector<std::string>{"11*"});

  // --lirc alone: the socket in $XDG_RUNTIME_DIR/lirc, its folder made the owner's.
  auto service = StartService({"--lirc"});
  ASSERT_TRUE(Listening()) << Log();
  struct stat st {};
  ASSERT_EQ(stat((runtime + "/lirc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u);

  const struct {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;
    std::vector<std::string> keys;  // pressed, in order
  } rows[] = {
      {{"SEND_ONCE", "SONY", "TV2_1"}, 0, {}, {"TV2_1"}},
      // Directives and names in any case; a key by its caption or comment.
      {{"send_once", "sony", "電源", "light"}, 0, {}, {"TV2_1", "USER_2"}},
      {{"--count=2", "SEND_ONCE", "SONY", "大", "TV2_4"}, 0, {}, {"TV2_2", "TV2_2", "TV2_4", "TV2_4"}},
      // irsend sends each key as a command of its own: those before the unknown one go.
      {{"SEND_ONCE", "SONY", "TV2_1", "NOPE"}, 1, {"unknown command: \"NOPE\""}, {"TV2_1"}},
      {{"SEND_ONCE", "SONY", "TV2_3"}, 1, {"unknown command: \"TV2_3\""}, {}},
      {{"SEND_ONCE", "Nope", "TV2_1"}, 1, {"unknown remote: \"Nope\""}, {}},
      {{"LIST", "", ""}, 0, {"Acme", "SONY"}, {}},
      {{"LIST", "SONY", ""},
       0,
       {"0000000000000201 TV2_1", "0000000000000202 TV2_2", "0000000000000204 TV2_4", "0000000000000502 USER_2"},
       {}},
      {{"LIST", "SONY", "Light"}, 0, {"0000000000000502 USER_2"}, {}},
      {{"LIST", "SONY", "NOPE"}, 1, {"unknown command: \"NOPE\""}, {}},
      {{"VERSION", "", ""}, 0, {ZECON_VERSION_TEXT}, {}},
      {{"SEND_STOP", "SONY", "TV2_1"}, 1, {"not repeating"}, {}},
      {{"SET_TRANSMITTERS", "1"}, 1, {}, {}},
      {{"FROB", "SONY", "TV2_1"}, 1, {"unknown directive: \"FROB\""}, {}},
  };
  for (const auto& row : rows) {
    std::string name;
    for (const std::string& a : row.args) name += a + " ";
    const std::size_t before = Commands().size();
    const TTool got = Irsend(row.args);
    EXPECT_EQ(got.status, row.status) << name << got.err;
    EXPECT_EQ(Lines(got.out), row.out) << name << got.err;
    std::vector<std::string> expected;
    for (const std::string& key : row.keys) expected.insert(expected.end(), window[key].begin(), window[key].end());
    const std::vector<std::string> all = Commands();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end()),
              expected)
        << name;
  }

  // The unit's failure in the words of the service's log; nothing sent.
  {
    HeldPort held(sim->TerminalPath());
    ASSERT_TRUE(held.Held());
    const std::size_t before = Commands().size();
    const TTool got = Irsend({"SEND_ONCE", "SONY", "TV2_1"});
    EXPECT_EQ(got.status, 1);
    const std::vector<std::string> lines = Lines(got.out);
    ASSERT_EQ(lines.size(), 1u) << got.out;
    EXPECT_NE(lines[0].find(sim->TerminalPath() + " could not be opened: "), std::string::npos) << lines[0];
    EXPECT_EQ(Commands().size(), before);
  }

  // SIGTERM: the socket removed, status 0.
  EXPECT_EQ(service->Stop(), 0) << Log();
  EXPECT_NE(lstat(socket.c_str(), &st), 0);
}

TEST_F(ServeListeners, SendStartRepeatsUntilSendStopOfAnotherCallWithOtherPressesBetween) {
  auto service = StartService({"--lirc", socket});
  ASSERT_TRUE(Listening()) << Log();
  // Returns once the first press has ended; the repeat goes on after it.
  EXPECT_EQ(Irsend({"SEND_START", "SONY", "TV2_4"}).status, 0);
  ASSERT_TRUE(UnitTook(3)) << Log();
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "TV2_1"}).status, 0);
  EXPECT_EQ(Lines(Irsend({"SEND_START", "SONY", "USER_2"}).out), std::vector<std::string>{"already repeating"});
  const TTool stop = Irsend({"SEND_STOP", "SONY", "TV2_4"});
  EXPECT_EQ(stop.status, 0) << stop.out << stop.err;
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "USER_2"}).status, 0);
  const std::vector<std::string> stopped = Commands();
  // Nothing of the repeat after the press that followed its stop.
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "TV2_1"}).status, 0);
  std::vector<std::string> expected = stopped;
  expected.push_back("10*");
  const std::vector<std::string> all = Commands();
  EXPECT_EQ(all, expected);
  ASSERT_GE(stopped.size(), 5u);
  EXPECT_EQ(stopped.back(), "13*");
  // The other client's press had its turn between two of the repeat's.
  const auto once = std::find(stopped.begin(), stopped.end(), "10*");
  ASSERT_NE(once, stopped.end());
  EXPECT_EQ(std::count(stopped.begin(), stopped.end(), "10*"), 1);
  EXPECT_TRUE(once != stopped.begin() && once + 1 != stopped.end() && *(once + 1) == "12*") << ::testing::PrintToString(stopped);
  EXPECT_EQ(std::count(stopped.begin(), stopped.end(), "12*"), static_cast<long>(stopped.size()) - 2);
  EXPECT_EQ(Lines(Irsend({"SEND_STOP", "SONY", "TV2_4"}).out), std::vector<std::string>{"not repeating"});
  EXPECT_EQ(service->Stop(), 0) << Log();
}

TEST_F(ServeListeners, IrwHearsSighupWhenTheRegistryFileChangesAndListAnswersFromTheNewOne) {
  auto service = StartService({"--lirc"});
  ASSERT_TRUE(Listening()) << Log();
  Tool irw({"irw", socket});
  ASSERT_TRUE(HasConnectedUnixSocket(irw.Pid()));
  SaveRegistry("Toshiba TV1 1 CODE Power 15*\r\nSONY TV2 1 CODE Power 10*\r\n");
  EXPECT_TRUE(irw.OutputHolds("BEGIN\nSIGHUP\nEND\n")) << Log();
  EXPECT_EQ(Lines(Irsend({"LIST", "", ""}).out), (std::vector<std::string>{"SONY", "Toshiba"}));
  EXPECT_EQ(Irsend({"SEND_ONCE", "Toshiba", "TV1_1"}).status, 0);
  EXPECT_EQ(Commands(), std::vector<std::string>{"15*"});
  EXPECT_EQ(service->Stop(), 0) << Log();
}

// serve -v: the bytes of each press's exchange in the service's log, after
// the line that says it is listening.
TEST_F(ServeListeners, VerboseLogsTheBytesOfEachPress) {
  auto service = StartService({"-v", "--lirc"});
  ASSERT_TRUE(Listening()) << Log();
  EXPECT_EQ(Log().find(" > \""), std::string::npos) << "nothing goes out before a press: " << Log();
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "TV2_4"}).status, 0);
  EXPECT_EQ(Commands(), std::vector<std::string>{"12*"});
  EXPECT_TRUE(LogShows(" < \"A\"\n")) << Log();
  EXPECT_NE(Log().find(" > \"12*\"\n"), std::string::npos) << Log();
  EXPECT_EQ(service->Stop(), 0) << Log();
}

TEST_F(ServeListeners, TcpListensOnTheLoopbackUnlessToldAndIrsendAddressReachesIt) {
  const std::string port = std::to_string(test::FreePort());
  auto service = StartService({"--lirc", socket, "--lirc-listen", port});
  ASSERT_TRUE(LogShows("listening with lircd's protocol on 127.0.0.1:" + port + "\n")) << Log();
  const std::string address = "127.0.0.1:" + port;
  EXPECT_EQ(Lines(RunTool({"irsend", "-a", address, "LIST", "", ""}).out), (std::vector<std::string>{"Acme", "SONY"}));
  const TTool got = RunTool({"irsend", "-a", address, "SEND_ONCE", "Acme", "TV2_1"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(Commands(), std::vector<std::string>{"14*"});
  // This machine's other addresses find no one listening.
  for (const std::string& host : cli::serve::HttpHostsToOpen("0.0.0.0")) {
    if (host.rfind("127.", 0) == 0) continue;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    ASSERT_EQ(inet_pton(AF_INET, host.c_str(), &a.sin_addr), 1) << host;
    EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << host;
    close(fd);
  }
  EXPECT_EQ(service->Stop(), 0) << Log();
}

TEST_F(ServeListeners, OneServiceWithMqttAndLircKeepsThePressesOfBothWholeOnTheWire) {
  const int brokerPort = test::FreePort();
  auto broker = test::StartBroker(brokerPort, dir.File("broker.conf"), dir.File("broker.err"), "allow_anonymous true\n");
  test::HaClient ha(brokerPort);
  auto service = StartService(
      {"--mqtt", "mqtt://127.0.0.1:" + std::to_string(brokerPort), "--node-id", kNode, "--lirc", socket});
  ASSERT_TRUE(ha.WaitForPayload(std::string("zecon/") + kNode + "/availability", "online")) << Log();
  ASSERT_TRUE(Listening()) << Log();
  const std::string result = std::string("zecon/") + kNode + "/result";
  // Presses from Home Assistant arrive while irsend's wait in the same queue.
  std::vector<std::string> fromMqtt;
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < 3; ++i) {
      const bool power = (round + i) % 2 == 0;
      ha.Publish(std::string("zecon/") + kNode + (power ? "/SONY-TV2-1/press" : "/SONY-TV2-4/press"), "PRESS");
      fromMqtt.push_back(power ? "10*" : "12*");
    }
    const TTool got = Irsend({"--count=2", "SEND_ONCE", "SONY", "Light"});
    EXPECT_EQ(got.status, 0) << got.out << got.err;
  }
  ASSERT_TRUE(ha.WaitForPayload(result, kSent, fromMqtt.size())) << Log();
  const std::vector<std::string> all = Commands();
  // Every command whole: the presses of each front end, each in its order.
  std::vector<std::string> mqttPart;
  std::copy_if(all.begin(), all.end(), std::back_inserter(mqttPart), [](const std::string& c) { return c != "13*"; });
  EXPECT_EQ(mqttPart, fromMqtt);
  EXPECT_EQ(std::count(all.begin(), all.end(), "13*"), 16);
  EXPECT_EQ(all.size(), fromMqtt.size() + 16);
  EXPECT_EQ(service->Stop(), 0) << Log();
  EXPECT_TRUE(ha.WaitForPayload(std::string("zecon/") + kNode + "/availability", "offline")) << Log();
}

TEST_F(ServeListeners, AStaleSocketIsReplacedALiveOneIsNeverTakenOver) {
  // A killed service's socket: bound, no one listening.
  std::filesystem::create_directory(runtime + "/lirc");
  chmod((runtime + "/lirc").c_str(), 0700);
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket.data(), socket.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  auto first = StartService({"--lirc"});
  ASSERT_TRUE(Listening()) << Log();
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "TV2_1"}).status, 0);
  // A second service on the live socket says so and ends; the first goes on.
  auto second = StartService({"--lirc"}, "second.err");
  EXPECT_EQ(second->Wait(), 1);
  EXPECT_NE(Log("second.err").find(socket + " is in use by a running service"), std::string::npos)
      << Log("second.err");
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "TV2_1"}).status, 0);
  // Killed, it leaves its socket; the next start replaces it.
  first->Stop(SIGKILL);
  struct stat st {};
  ASSERT_EQ(lstat(socket.c_str(), &st), 0);
  auto third = StartService({"--lirc"}, "third.err");
  ASSERT_TRUE(Listening("third.err")) << Log("third.err");
  EXPECT_EQ(Irsend({"SEND_ONCE", "SONY", "USER_2"}).status, 0);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"10*", "10*", "13*"}));
  EXPECT_EQ(third->Stop(), 0) << Log("third.err");
  EXPECT_NE(lstat(socket.c_str(), &st), 0);
}

TEST_F(ServeListeners, TheSettingsAloneStartTheSocketAndThePageAsTheSystemdUnitStartsThem) {
  const std::string tcp = std::to_string(test::FreePort()), page = std::to_string(test::FreePort());
  // Socket with no value: the default path; Listen with a port: TCP too.
  test::WriteBytes(dir.File("serve.ini"),
                   "[Com]\r\nFirstSend=0\r\n[Lirc]\r\nSocket=\r\nListen=" + tcp + "\r\n[Http]\r\nListen=" + page + "\r\n");
  auto service = StartService({});
  ASSERT_TRUE(Listening()) << Log();
  EXPECT_TRUE(LogShows("listening with lircd's protocol on 127.0.0.1:" + tcp + "\n")) << Log();
  EXPECT_TRUE(LogShows("the page's address: http://127.0.0.1:" + page + "/#token=")) << Log();
  EXPECT_EQ(RunTool({"irsend", "-a", "127.0.0.1:" + tcp, "SEND_ONCE", "SONY", "TV2_1"}).status, 0);
  EXPECT_EQ(Commands(), std::vector<std::string>{"10*"});
  EXPECT_EQ(service->Stop(), 0) << Log();
}

// ---- The phone page -----------------------------------------------------------

// The address the service printed for the page; empty when none came.
std::string PageAddress(const std::string& log) {
  std::smatch m;
  return std::regex_search(log, m, std::regex("the page's address: (http://[^\n]+)\n")) ? m[1].str() : "";
}

// The first body and status code curl gets; the status on the last line.
std::pair<std::string, bool> Curl(std::vector<std::string> args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {"", false};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  args.insert(args.begin(), {"/usr/bin/curl", "-sS", "-w", "\n%{http_code}"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned) waitpid(pid, &status, 0);
  return {text, spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

TEST_F(ServeListeners, APressByCurlWithTheKeptTokenAndRefusalsThatSendNothing) {
  if (access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "curl is missing (tools/install-deps)";
  const std::string port = std::to_string(test::FreePort());
  auto service = StartService({"--http", port});
  ASSERT_TRUE(LogShows("the page's address: ")) << Log();
  const std::string url = PageAddress(Log());
  ASSERT_EQ(url.rfind("http://127.0.0.1:" + port + "/#token=", 0), 0u) << url;
  const std::string token = url.substr(url.find("#token=") + 7);
  const std::string press = "http://127.0.0.1:" + port + "/api/press";
  const std::string body = R"({"maker":"SONY","category":"TV2","number":1})";
  // The README's line.
  auto [sent, ok] = Curl({"-H", "Authorization: Bearer " + token, "-H", "Content-Type: application/json", "-d", body, press});
  ASSERT_TRUE(ok);
  EXPECT_EQ(sent.substr(sent.rfind('\n') + 1), "200") << sent;
  EXPECT_EQ(nlohmann::json::parse(sent.substr(0, sent.rfind('\n'))),
            nlohmann::json::parse(R"({"button":{"maker":"SONY","category":"TV2","number":1},"presses":1,"status":0,"result":"送信しました"})"));
  EXPECT_EQ(Commands(), std::vector<std::string>{"10*"});
  for (const std::vector<std::string>& refused : std::vector<std::vector<std::string>>{
           {"-d", body, press},
           {"-H", "Authorization: Bearer " + token + "x", "-d", body, press},
       }) {
    auto [answer, done] = Curl(refused);
    EXPECT_EQ(answer.substr(answer.rfind('\n') + 1), "401") << answer;
  }
  EXPECT_EQ(Commands(), std::vector<std::string>{"10*"});
  EXPECT_EQ(service->Stop(), 0) << Log();

  // The token is kept: a bookmarked address still works after a restart
  // (and is said whatever --quiet says), until --http-new-token.
  auto again = StartService({"-q", "--http", port}, "again.err");
  ASSERT_TRUE(LogShows("the page's address: ", "again.err")) << Log("again.err");
  EXPECT_EQ(PageAddress(Log("again.err")), url);
  EXPECT_EQ(again->Stop(), 0);
  auto renewed = StartService({"--http", port, "--http-new-token"}, "renewed.err");
  ASSERT_TRUE(LogShows("the page's address: ", "renewed.err")) << Log("renewed.err");
  EXPECT_NE(PageAddress(Log("renewed.err")), url);
  auto [old, done] = Curl({"-H", "Authorization: Bearer " + token, "-d", body, press});
  EXPECT_EQ(old.substr(old.rfind('\n') + 1), "401") << old;
  EXPECT_EQ(Commands(), std::vector<std::string>{"10*"});
  EXPECT_EQ(renewed->Stop(), 0);
}

TEST_F(ServeListeners, APhoneTapsPowerAndSeesItSentAndAPressFromMqttShowsOnItsStatusLine) {
  for (const char* program : {"/usr/bin/chromium", "/usr/bin/chromedriver", "/usr/bin/python3"})
    if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is missing (tools/install-deps)";
  test::WriteBytes(dir.File("reg.txt"), "Panasonic TV2 1 CODE Power 14*\r\nSONY TV2 1 CODE Power 10*\r\n"
                                        "SONY VTR2 3 CODE Play 15*\r\n" + Sjis("SONY USER 1 CODE 照明 13*\r\n"));
  const int brokerPort = test::FreePort();
  auto broker = test::StartBroker(brokerPort, dir.File("broker.conf"), dir.File("broker.err"), "allow_anonymous true\n");
  test::HaClient ha(brokerPort);
  auto service = StartService({"--mqtt", "mqtt://127.0.0.1:" + std::to_string(brokerPort), "--node-id", kNode,
                               "--http", "127.0.0.1:" + std::to_string(test::FreePort())});
  ASSERT_TRUE(ha.WaitForPayload(std::string("zecon/") + kNode + "/availability", "online")) << Log();
  ASSERT_TRUE(LogShows("the page's address: ")) << Log();
  const std::string url = PageAddress(Log());
  ASSERT_FALSE(url.empty()) << Log();

  // The unit holds its answer until the page has shown the press waiting;
  // let go at the first press's end, and whatever becomes of the test.
  struct TResumed {
    int Pid;
    ~TResumed() { kill(Pid, SIGCONT); }
  } resumed{sim->Pid()};
  ASSERT_EQ(kill(sim->Pid(), SIGSTOP), 0);
  bool stopped = true;
  test::PhonePageScript script(url, "phone-page-service");
  ASSERT_TRUE(script.Running());

  // What the page asks the service to do next, answered by the real thing.
  const std::map<std::string, std::string> buttonOf = {{"14*", "Panasonic TV2 1"}, {"10*", "SONY TV2 1"}};
  std::size_t presses = 0;
  auto onLine = [&](const std::string& line) {
    if (line == "end-press") {
      if (std::exchange(stopped, false)) kill(sim->Pid(), SIGCONT);
      ASSERT_TRUE(UnitTook(++presses)) << Log();
      const auto found = buttonOf.find(Commands().back());
      script.Reply(found == buttonOf.end() ? Commands().back() : found->second);
    } else if (line == "registry") {
      SaveRegistry("Panasonic TV2 1 CODE Power 14*\r\nSONY TV2 1 CODE Power 10*\r\nSONY VTR2 3 CODE Play 15*\r\n" +
                   Sjis("SONY USER 1 CODE 照明 13*\r\nSONY USER 2 CODE エアコン 16*\r\n") +
                   "Toshiba TV2 1 CODE Power 17*\r\n");
      script.Reply("ok");
    } else if (line == "elsewhere") {
      ha.Publish(std::string("zecon/") + kNode + "/SONY-VTR2-3/press", "PRESS");
      script.Reply("ok");
    } else {
      script.Reply("unknown");
    }
  };
  while (script.ReadLines(onLine)) {
  }
  EXPECT_TRUE(script.Finish()) << "PhonePage.py failed (its errors above)\n" << Log();
  // 電源 of the first maker, of the one chosen, and the press from Home Assistant.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"14*", "10*", "15*"}));
  EXPECT_EQ(service->Stop(), 0) << Log();
}

}  // namespace
}  // namespace zecon
