// SPDX-License-Identifier: GPL-3.0-or-later
// serve's phone page: the HTTP listener driven by a poll loop of the test's
// own with a service that the test plays, plain HTTP clients on sockets for
// what it must refuse, and headless Chromium opening the page as a phone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "PhonePageScript.h"
#include "serve/HttpListener.h"
#include "support/Environment.h"
#include "support/Files.h"
#include "support/FormFixture.h"

// Runs the HTTP listener, a fake service and socket clients in one thread, so nothing moves
// between them except while Spin turns the poll loop. Start brings up the listener on a loopback
// port, and Connect then opens a client whose request waits in memory until Spin sends it. A press
// travels through the listener into the fake service's queue and stays unanswered there until
// EndPress tells first its own callback and then the listener, which passes it on to the event
// streams. Child processes such as curl and the browser script are served by the same loop. The
// token, address and QR code tests call their functions directly, without a listener.
extern char** environ;

namespace zecon {
namespace {

using nlohmann::json;
using cli::serve::TButton;
using cli::serve::TListener;
using cli::serve::TPressOutcome;
using cli::serve::TService;
using namespace std::chrono_literals;

// The refusal cases hold hand-made near misses of this text, one with the last letter changed and
// one a character shorter. Change them together with it, or they no longer test a token that is
// almost right.
constexpr char kToken[] = "abcdefghijklmnopqrstuvwxyz012345_-ABCD";

// The service as the listener sees it: the registry's buttons, and the
// presses queued, each ended when the test says.
class FakeService : public TService {
 public:
  // Several tests lean on this exact set. SONY has no TV2 button 3, which gives the press without
  // data, and SONY stands before Panasonic here although the registry event and the page are
  // expected to put Panasonic first.
  std::vector<TButton> Registered = {
      {"SONY", "TV2", 1, "電源", "TV2_1"},     {"SONY", "TV2", 2, "大", "TV2_2"},
      {"Panasonic", "TV2", 1, "電源", "TV2_1"}, {"SONY", "TV1", 3, "３", "TV1_3"},
      {"SONY", "VTR2", 3, "再生", "VTR2_3"},   {"SONY", "USER", 1, "照明", "USER_1"},
  };
  struct TQueued {
    std::optional<TButton> Button;  // none: the clock
    // Held uncalled until EndPress; the client's request stays open for that long.
    TDone Done;
  };
  // Oldest press first, the order in which EndPress ends them.
  std::deque<TQueued> Queued;
  std::vector<TQueued> Ended;
  std::vector<std::string> Logged;
  // Makes both queue methods refuse, which a client that presses sees as a 503.
  bool Full = false;

  // Hands out the live vector, so a test changes Registered first and calls RegistryChanged on the
  // listener afterwards.
  const std::vector<TButton>& Buttons() const override { return Registered; }
  // On false the callback is dropped without being called, so the listener has to answer the
  // client itself.
  bool QueuePress(const TButton& button, TDone done) override {
    if (Full) return false;
    Queued.push_back({button, std::move(done)});
    return true;
  }
  bool QueueClock(TDone done) override {
    if (Full) return false;
    Queued.push_back({std::nullopt, std::move(done)});
    return true;
  }
  void Log(const std::string& line) override { Logged.push_back(line); }
  // Counts ended presses too, so a press that slipped through and was already ended still shows up
  // where none is expected.
  std::size_t Presses() const { return Queued.size() + Ended.size(); }
};

// A client on a socket: what it still has to send, and what came back.
struct TClient {
  int Fd = -1;
  // Pump erases from the front what the socket took, so a partial send continues on the next turn.
  std::string Out;
  // The raw answer: status line, headers and body together.
  std::string In;
  // Set at end of stream or on a socket error. Since Request asks for Connection: close, tests
  // take it as the sign that the answer is complete.
  bool Closed = false;
  // A test that closes the descriptor itself must set Fd to -1, or this would close whatever has
  // been given the same number since. A copied client would close it twice.
  ~TClient() {
    if (Fd >= 0) close(Fd);
  }
  // The prefix is nine characters long, so for "HTTP/1.1 401 ..." atoi starts at the 4 and stops
  // at the space. Gives 0 when no HTTP answer came, which the TLS test relies on.
  int Status() const { return In.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(In.c_str() + 9) : 0; }
  // Returns all that follows the first blank line as it came, without undoing any chunked
  // encoding, and an empty string while the headers are incomplete.
  std::string Body() const {
    const std::size_t at = In.find("\r\n\r\n");
    return at == std::string::npos ? "" : In.substr(at + 4);
  }
  bool Has(const std::string& text) const { return In.find(text) != std::string::npos; }
};

// The fixture shared by the tests that need a running listener or the poll loop.
class HttpListenerTest : public ::testing::Test {
 protected:
  // Address and token are overwritten whatever the caller passes. IdleSeconds is kept only if it
  // differs from the default, so a test cannot ask for the default value: it gets 30.
  void Start(cli::serve::THttpOptions options = {}) {
    // Port 0 lets the kernel pick a free port, so test runs side by side do not collide; BoundPort
    // tells which one it was.
    options.Address = {"127.0.0.1", 0};
    options.Token = kToken;
    // A loaded machine may be slower than the few seconds a phone is given.
    if (options.IdleSeconds == cli::serve::THttpOptions{}.IdleSeconds) options.IdleSeconds = 30;
    cli::serve::THttpStart start = cli::serve::StartHttpListener(service_, options);
    // A failed assertion here returns from Start alone, and the calling test goes on with no
    // listener.
    ASSERT_TRUE(start.Listener) << start.Failure;
    listener_ = std::move(start.Listener);
    port_ = start.BoundPort;
  }

  // Needs Start to have set port_. The reference stays good when more clients are added, because
  // clients_ holds pointers and only those move when the vector grows.
  TClient& Connect(std::string request = {}) {
    auto client = std::make_unique<TClient>();
    client->Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connecting while the socket still blocks gives a finished connection at once: the kernel
    // completes it from the listening socket's backlog, before the listener has accepted anything.
    EXPECT_EQ(connect(client->Fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << strerror(errno);
    // Pump reads until EAGAIN; on a blocking socket that read would stop the one thread that also
    // runs the listener.
    fcntl(client->Fd, F_SETFL, O_NONBLOCK);
    client->Out = std::move(request);
    clients_.push_back(std::move(client));
    return *clients_.back();
  }

  // The service's loop, until `done`; false if it never came (a guard
  // against a hang, not a measure of time). `tick` runs on every turn.
  bool Spin(const std::function<bool()>& done, const std::function<void()>& tick = {},
            const std::vector<int>& more = {}, const std::function<void(int)>& readable = {}) {
    const auto guard = std::chrono::steady_clock::now() + 120s;
    // The condition is tested before each turn, so one that already holds returns without polling.
    while (!done()) {
      if (std::chrono::steady_clock::now() > guard) return false;
      std::vector<pollfd> fds;
      if (listener_) listener_->AddPollFds(fds);
      // The vector holds the listener's entries first, then one for each client, then those of
      // `more`. With 2 of the listener's and 3 clients, client 0 is at index 2 and the first extra
      // descriptor at index 5.
      const std::size_t own = fds.size();
      for (const auto& client : clients_) {
        short events = client->Closed ? 0 : POLLIN;
        if (!client->Out.empty()) events |= POLLOUT;
        // A closed client keeps its slot so that the indices below still match; poll skips a
        // negative descriptor and reports no events for it.
        fds.push_back({client->Closed ? -1 : client->Fd, events, 0});
      }
      for (int fd : more) fds.push_back({fd, POLLIN, 0});
      int timeout = listener_ ? listener_->NextDeadlineMs() : -1;
      // Caps the wait so that `done`, `tick` and the guard get their turn on a quiet line: a
      // deadline 30000 ms away, or none (-1), becomes 200, while 15 stays 15.
      if (timeout < 0 || timeout > 200) timeout = 200;
      poll(fds.data(), fds.size(), timeout);
      // Gives back exactly the entries AddPollFds appended, now with their results. It is called
      // after a poll that timed out as well, so that the listener can act on a deadline that has
      // passed.
      if (listener_) listener_->Serve(std::vector<pollfd>(fds.begin(), fds.begin() + static_cast<long>(own)));
      for (std::size_t i = 0; i < clients_.size(); ++i) Pump(*clients_[i], fds[own + i].revents);
      // The offset is worked out from the current number of clients, so `readable` must not
      // connect a new one: that would shift the indices past what was polled.
      for (std::size_t i = 0; i < more.size(); ++i)
        if (fds[own + clients_.size() + i].revents && readable) readable(more[i]);
      // Text that `tick` adds to a client's Out is sent from the next turn on, when POLLOUT is
      // asked for.
      if (tick) tick();
    }
    return true;
  }

  static void Pump(TClient& client, short revents) {
    if (client.Closed) return;
    if ((revents & POLLOUT) && !client.Out.empty()) {
      // MSG_NOSIGNAL turns a write to a connection the listener has already closed into an error;
      // otherwise SIGPIPE would end the whole test program.
      const ssize_t n = send(client.Fd, client.Out.data(), client.Out.size(), MSG_NOSIGNAL);
      if (n > 0) client.Out.erase(0, static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN) client.Closed = true;
    }
    // A hangup or error can come while answer bytes are still waiting, so those events lead to a
    // read too.
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      for (;;) {
        const ssize_t n = recv(client.Fd, buffer, sizeof buffer, 0);
        if (n > 0) {
          client.In.append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        // Zero is the orderly end, and an error other than EAGAIN, such as a reset, ends the
        // client as well. What was received before stays in In.
        if (n == 0 || errno != EAGAIN) client.Closed = true;
        break;
      }
    }
  }

  // Ends the first queued press as the service does: its caller told, then
  // every listener.
  void EndPress(bool sent, const std::string& result) {
    ASSERT_FALSE(service_.Queued.empty());
    // Taken out of the queue before its callback runs, so the callback finds the queue without it.
    FakeService::TQueued press = std::move(service_.Queued.front());
    service_.Queued.pop_front();
    const TPressOutcome outcome{sent, result, result};
    press.Done(outcome);
    // A null button stands for the clock. This call feeds the event streams, while Done above
    // answered the client that pressed.
    listener_->PressEnded(press.Button ? &*press.Button : nullptr, outcome);
    service_.Ended.push_back(std::move(press));
  }

  // Runs a program beside the service, serving while it runs; its standard
  // output and whether it succeeded.
  std::pair<std::string, bool> RunBeside(std::vector<std::string> args) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child except the copy made as its standard
    // output, since dup2 does not carry the flag over.
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    // The pointers lead into `args`, which is the function's own copy and outlives the spawn. The
    // first argument must be a full path, as posix_spawn does not search PATH.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, the pipe would never reach its end and Spin would run
    // until its guard.
    close(out[1]);
    std::string text;
    bool ended = false;
    // The end of the output counts as the end of the program; its exit status is collected
    // afterwards.
    const bool finished = Spin([&] { return ended; }, {}, {out[0]}, [&](int fd) {
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
      else ended = true;
    });
    close(out[0]);
    // After a lapsed guard the child may still be running, and waitpid would then wait for it
    // without limit.
    if (!finished) kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return {text, finished && WIFEXITED(status) && WEXITSTATUS(status) == 0};
  }

  // Each line in `headers` must bring its own CRLF, as Bearer's does. Connection: close makes the
  // listener end the connection after its answer, which is what the tests wait for.
  static std::string Request(const std::string& method, const std::string& path, const std::string& headers,
                             const std::string& body = {}) {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers;
    // A POST states its length even when the body is empty, as for the clock.
    if (!body.empty() || method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
  }
  static std::string Bearer(const std::string& token = kToken) { return "Authorization: Bearer " + token + "\r\n"; }

  FakeService service_;
  // Declared after service_ and so destroyed before it; the listener calls into the service and
  // must not outlive it.
  std::unique_ptr<TListener> listener_;
  std::vector<std::unique_ptr<TClient>> clients_;
  int port_ = 0;
};

const std::string kPress = R"({"maker":"SONY","category":"TV2","number":1})";

// ---- What is refused, with nothing queued ------------------------------------

TEST_F(HttpListenerTest, RequestsThatMayNotPressAreRefusedAndQueueNothing) {
  Start();
  const std::string cross = "Origin: http://evil.example\r\n";
  struct TCase {
    const char* What;
    std::string Request;
    int Status;
  };
  // Kept valid on purpose in form: trailing spaces do not spoil JSON, so only the size can be the
  // ground for refusal. The body comes to 44 + 44 + 8000 = 8088 bytes.
  const std::string big(kPress.size() + 8000, ' ');
  const std::vector<TCase> cases = {
      {"no token", Request("POST", "/api/press", "", kPress), 401},
      {"a wrong token", Request("POST", "/api/press", Bearer("abcdefghijklmnopqrstuvwxyz012345_-ABCE"), kPress), 401},
      {"a token cut short", Request("POST", "/api/press", Bearer("abcdefghijklmnopqrstuvwxyz012345_-ABC"), kPress), 401},
      {"a token as a cookie", Request("POST", "/api/press", std::string("Cookie: token=") + kToken + "\r\n", kPress), 401},
      {"the clock without a token", Request("POST", "/api/clock", ""), 401},
      {"the buttons without a token", Request("GET", "/api/buttons", ""), 401},
      {"the events without a token", Request("GET", "/api/events", ""), 401},
      {"another site's page", Request("POST", "/api/press", Bearer() + cross, kPress), 403},
      {"another site's form", Request("POST", "/api/press", Bearer() + "Sec-Fetch-Site: cross-site\r\n", kPress), 403},
      {"another site's events", Request("GET", "/api/events", Bearer() + cross), 403},
      {"the same host on another port", Request("POST", "/api/press", Bearer() + "Origin: http://127.0.0.1:1\r\n", kPress), 403},
      {"a body too large", Request("POST", "/api/press", Bearer(), kPress + big), 413},
      {"a body too large, chunked",
       "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n" + Bearer() +
           "\r\n" + [] {
             std::string chunks;
             // 400 is hexadecimal for 1024, so six chunks bring 6144 bytes, and no Content-Length
             // announces the total beforehand.
             for (int i = 0; i < 6; ++i) chunks += "400\r\n" + std::string(1024, ' ') + "\r\n";
             return chunks;
           }() + "0\r\n\r\n",
       413},
      {"headers too large", Request("POST", "/api/press", Bearer() + "X-Filler: " + std::string(40000, 'x') + "\r\n", kPress), 431},
      {"a file", Request("GET", "/etc/passwd", Bearer()), 404},
      {"a file up the tree", Request("GET", "/../../etc/passwd", Bearer()), 404},
      {"a press by GET", Request("GET", "/api/press", Bearer()), 405},
  };
  for (const TCase& c : cases) {
    TClient& client = Connect(c.Request);
    ASSERT_TRUE(Spin([&] { return client.Closed; })) << c.What;
    EXPECT_EQ(client.Status(), c.Status) << c.What << "\n" << client.In.substr(0, 300);
    EXPECT_EQ(service_.Presses(), 0u) << c.What;
  }
  // Each wrong token logged with where it came from, but not every one.
  ASSERT_FALSE(service_.Logged.empty());
  EXPECT_NE(service_.Logged[0].find("127.0.0.1"), std::string::npos) << service_.Logged[0];
  // Seven of the cases end in 401, so fewer than seven lines shows that some were left out of the
  // log.
  EXPECT_LT(service_.Logged.size(), 7u);
}

TEST_F(HttpListenerTest, AClientThatIsSlowToAskIsCutOff) {
  cli::serve::THttpOptions options;
  options.IdleSeconds = 1;
  Start(options);
  // One says half a request and no more; another trickles its headers a
  // byte at a time, never idle for long.
  TClient& idle = Connect("POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Bearer());
  TClient& trickle = Connect("POST /api/press HTTP/1.1\r\n");
  auto last = std::chrono::steady_clock::now();
  ASSERT_TRUE(Spin([&] { return idle.Closed && trickle.Closed; },
                   [&] {
                     // One byte every 200 ms keeps each pause well below the one second allowed,
                     // so only a limit on the time for the whole request can cut this client off.
                     if (trickle.Closed || std::chrono::steady_clock::now() - last < 200ms) return;
                     last = std::chrono::steady_clock::now();
                     trickle.Out += "X";
                   }));
  EXPECT_EQ(service_.Presses(), 0u);
  // The listener still answers.
  TClient& after = Connect(Request("GET", "/", ""));
  ASSERT_TRUE(Spin([&] { return after.Closed; }));
  EXPECT_EQ(after.Status(), 200);
}

TEST_F(HttpListenerTest, AConnectionBeyondTheLimitIsClosedUnanswered) {
  cli::serve::THttpOptions options;
  options.MaxConnections = 4;
  Start(options);
  std::vector<TClient*> streams;
  // Event streams stay open after their first bytes, so these four go on holding all four places.
  for (int i = 0; i < 4; ++i) streams.push_back(&Connect(Request("GET", "/api/events", Bearer())));
  ASSERT_TRUE(Spin([&] {
    return std::all_of(streams.begin(), streams.end(), [](TClient* c) { return c->Has("retry:"); });
  }));
  TClient& beyond = Connect(Request("POST", "/api/press", Bearer(), kPress));
  ASSERT_TRUE(Spin([&] { return beyond.Closed; }));
  EXPECT_EQ(beyond.In, "");
  EXPECT_EQ(service_.Presses(), 0u);
  // A place freed is a place for the next, once the listener has seen the
  // stream's client go (a client that comes at once may still find it full).
  close(streams[0]->Fd);
  // Keeps the destructor from closing the number again, and Closed below keeps Spin from polling
  // it.
  streams[0]->Fd = -1;
  streams[0]->Closed = true;
  TClient* next = nullptr;
  // Each attempt may still be turned away, so it is repeated until a press reaches the queue. The
  // loop ends right then, which makes `next` the client whose press is waiting.
  for (int attempt = 0; attempt < 100 && service_.Queued.empty(); ++attempt) {
    next = &Connect(Request("POST", "/api/press", Bearer(), kPress));
    ASSERT_TRUE(Spin([&] { return next->Closed || !service_.Queued.empty(); }));
  }
  ASSERT_EQ(service_.Queued.size(), 1u);
  EndPress(true, "送信しました");
  ASSERT_TRUE(Spin([&] { return next->Closed; }));
  EXPECT_EQ(next->Status(), 200);
}

// ---- What is served -------------------------------------------------------------

TEST_F(HttpListenerTest, APressIsAnsweredWhenItsExchangeHasEnded) {
  Start();
  // Request sends Host without a port, so this Origin agrees with it and passes, whereas the
  // refused one names port 1.
  TClient& first = Connect(Request("POST", "/api/press", Bearer() + "Origin: http://127.0.0.1\r\n", kPress));
  TClient& second = Connect(Request("POST", "/api/press", Bearer() + "Sec-Fetch-Site: same-origin\r\n",
                                    R"({"maker":"SONY","category":"USER","number":1})"));
  ASSERT_TRUE(Spin([&] { return service_.Queued.size() == 2; }));
  EXPECT_EQ(service_.Queued[0].Button, (TButton{"SONY", "TV2", 1, "電源", "TV2_1"}));
  EXPECT_EQ(service_.Queued[1].Button->Category, "USER");
  // Waiting, neither has its answer.
  EXPECT_EQ(first.In, "");
  // Ends just the front press; the second client must go on waiting for its own.
  EndPress(true, "送信しました");
  ASSERT_TRUE(Spin([&] { return first.Closed; }));
  EXPECT_EQ(first.Status(), 200);
  // Compared as parsed JSON, so the order of the keys does not matter.
  EXPECT_EQ(json::parse(first.Body()),
            json::parse(R"({"button":{"maker":"SONY","category":"TV2","number":1},"presses":1,"status":0,"result":"送信しました"})"));
  EXPECT_EQ(second.In, "");
  EndPress(false, "COM1 open error!");
  ASSERT_TRUE(Spin([&] { return second.Closed; }));
  EXPECT_EQ(json::parse(second.Body())["error"], "COM1 open error!");
  EXPECT_EQ(json::parse(second.Body())["status"], 1);
}

TEST_F(HttpListenerTest, APressThatCannotBeSentIsRefusedInTheWindowsWords) {
  Start();
  struct TCase {
    std::string Body;
    std::string Error;
  };
  // Button 3 of TV2 exists but has no data here, whereas 5 is no button of that category, hence
  // the different words. The lower-case maker shows that names are matched with their case.
  const std::vector<TCase> cases = {
      {R"({"maker":"SONY","category":"TV2","number":3})", "送信データが設定されていません"},
      {R"({"maker":"sony","category":"TV2","number":1})", "送信データが設定されていません"},
      {R"({"maker":"","category":"TV2","number":1})", "メーカーが指定されていません"},
      {R"({"maker":"SONY","category":"TV2","number":5})", "そのボタンは指定出来ません"},
      {R"({"maker":"SONY","category":"TV3","number":1})", "そのボタンは指定出来ません"},
      {R"(not json)", "そのボタンは指定出来ません"},
  };
  for (const TCase& c : cases) {
    TClient& client = Connect(Request("POST", "/api/press", Bearer(), c.Body));
    ASSERT_TRUE(Spin([&] { return client.Closed; })) << c.Body;
    EXPECT_EQ(json::parse(client.Body(), nullptr, false)["error"], c.Error) << c.Body;
  }
  service_.Full = true;
  TClient& full = Connect(Request("POST", "/api/press", Bearer(), kPress));
  ASSERT_TRUE(Spin([&] { return full.Closed; }));
  EXPECT_EQ(full.Status(), 503);
  EXPECT_EQ(service_.Presses(), 0u);
}

TEST_F(HttpListenerTest, TheEventsTellEveryPressAndEveryChangeOfTheRegistry) {
  Start();
  TClient& events = Connect(Request("GET", "/api/events", Bearer()));
  // The stream has to be open before anything happens, or the event could be sent before this
  // client is among the listeners.
  ASSERT_TRUE(Spin([&] { return events.Has("retry:"); }));
  EXPECT_TRUE(events.Has("Content-Type: text/event-stream")) << events.In;
  // A press from another listener, and the clock.
  const TButton play{"SONY", "VTR2", 3, "再生", "VTR2_3"};
  listener_->PressEnded(&play, {true, "送信しました", "sent"});
  ASSERT_TRUE(Spin([&] { return events.Has("event: press"); }));
  EXPECT_TRUE(events.Has(R"(data: {"button":{"category":"VTR2","maker":"SONY","number":3},"result":"送信しました","sent":true})"))
      << events.In;
  service_.Registered.push_back({"Toshiba", "USER", 2, "扇風機", "USER_2"});
  listener_->RegistryChanged();
  ASSERT_TRUE(Spin([&] { return events.Has("event: registry"); }));
  // The searched text is 22 characters long, 15 for the event line, one line feed and 6 for "data:
  // ", so `at` is where the JSON begins. It runs to the next line feed.
  const std::size_t at = events.In.find("event: registry\ndata: ") + 22;
  const json registry = json::parse(events.In.substr(at, events.In.find('\n', at) - at));
  EXPECT_EQ(registry["makers"]["USER"], json::parse(R"(["SONY","Toshiba"])"));
  // TV gathers TV1 and TV2, and SONY appears once although it has three buttons there.
  EXPECT_EQ(registry["makers"]["TV"], json::parse(R"(["Panasonic","SONY"])"));
  // Button numbers start at 1 and the list at 0, so button 2 is found at index 1.
  EXPECT_EQ(registry["users"]["Toshiba"][1], "扇風機");
  EXPECT_FALSE(events.Closed);
}

TEST_F(HttpListenerTest, ThePageNeedsNoTokenAndLoadsNothingFromElsewhere) {
  Start();
  TClient& page = Connect(Request("GET", "/", ""));
  ASSERT_TRUE(Spin([&] { return page.Closed; }));
  ASSERT_EQ(page.Status(), 200);
  EXPECT_TRUE(page.Has("Content-Security-Policy: default-src 'none'"));
  const std::string body = page.Body();
  // The window's captions and pictures are in it; no address is.
  for (const char* text : {"電源", "ＶＴＲ", "音量", "PCの時刻を設定", "<polygon"})
    EXPECT_NE(body.find(text), std::string::npos) << text;
  for (const char* loads : {" src=", " href=", "url(", "@import", "@NONCE@", "@DATA@"})
    EXPECT_EQ(body.find(loads), std::string::npos) << loads;
}

TEST_F(HttpListenerTest, TheClockIsPressedAsAButtonIs) {
  Start();
  TClient& clock = Connect(Request("POST", "/api/clock", Bearer()));
  ASSERT_TRUE(Spin([&] { return !service_.Queued.empty(); }));
  EXPECT_FALSE(service_.Queued.front().Button);
  // Opened while the clock press still waits, so the stream is there to be told when it ends.
  TClient& events = Connect(Request("GET", "/api/events", Bearer()));
  ASSERT_TRUE(Spin([&] { return events.Has("retry:"); }));
  EndPress(true, "送信しました");
  ASSERT_TRUE(Spin([&] { return clock.Closed && events.Has("event: press"); }));
  EXPECT_EQ(json::parse(clock.Body()), json::parse(R"({"clock":true,"presses":1,"status":0,"result":"送信しました"})"));
  EXPECT_TRUE(events.Has(R"("clock":true)")) << events.In;
}

TEST_F(HttpListenerTest, OverTlsWithTheCertificateGiven) {
  for (const char* program : {"/usr/bin/openssl", "/usr/bin/curl"})
    if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is missing (tools/install-deps)";
  const test::TempDir dir;
  const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
  // The certificate signs itself, so curl can take the same file as its authority below. Spin
  // works without a listener, which lets this run before Start.
  ASSERT_TRUE(RunBeside({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=localhost", "-days", "2",
                         "-addext", "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert})
                  .second);
  cli::serve::THttpOptions options;
  options.CertFile = cert;
  options.KeyFile = key;
  Start(options);
  const std::string port = std::to_string(port_);
  // --resolve leads the name localhost to the listener's address, so the name checked against the
  // certificate matches; --fail turns an HTTP error status into a failed exit.
  const auto [buttons, ok] = RunBeside({"/usr/bin/curl", "-sS", "--fail", "--cacert", cert, "--resolve",
                                        "localhost:" + port + ":127.0.0.1", "-H", std::string("Authorization: Bearer ") + kToken,
                                        "https://localhost:" + port + "/api/buttons"});
  ASSERT_TRUE(ok) << buttons;
  EXPECT_EQ(json::parse(buttons)["makers"]["VTR"], json::parse(R"(["SONY"])"));
  // Plain HTTP on the TLS port is no way round it.
  TClient& plain = Connect(Request("POST", "/api/press", Bearer(), kPress));
  ASSERT_TRUE(Spin([&] { return plain.Closed; }));
  // No HTTP status line came back at all.
  EXPECT_EQ(plain.Status(), 0);
  EXPECT_EQ(service_.Presses(), 0u);
  // A key file that cannot be read is said at start.
  options.KeyFile = dir.File("missing.pem");
  // Called directly, since Start would assert that a listener came.
  const cli::serve::THttpStart failed = cli::serve::StartHttpListener(service_, options);
  EXPECT_FALSE(failed.Listener);
  EXPECT_NE(failed.Failure.find("missing.pem"), std::string::npos) << failed.Failure;
}

// ---- The token and the start line --------------------------------------------------

TEST(HttpToken, IsKeptPrivateAndRenewedOnRequest) {
  const test::StateFolder state;
  const std::string first = cli::serve::HttpToken(false);
  const std::string path = cli::serve::HttpTokenPath();
  EXPECT_EQ(path, (state.Path() / "zecon" / "http-token").string());
  EXPECT_GE(first.size(), 32u);
  // These characters need no escaping in an address, where the start line puts the token.
  EXPECT_EQ(first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((state.Path() / "zecon").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(cli::serve::HttpToken(false), first);
  const std::string renewed = cli::serve::HttpToken(true);
  EXPECT_NE(renewed, first);
  EXPECT_EQ(cli::serve::HttpToken(false), renewed);
  EXPECT_EQ(test::ReadBytes(path), renewed + "\n");
  // One that others could read is made private and renewed.
  chmod(path.c_str(), 0644);
  const std::string exposed = cli::serve::HttpToken(false);
  EXPECT_NE(exposed, renewed);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A file that holds no token gives a new one.
  test::WriteBytes(path, "short\n");
  EXPECT_NE(cli::serve::HttpToken(false), "short");
}

TEST(HttpAddress, PortAloneListensOnTheLoopback) {
  struct TCase {
    const char* Text;
    std::optional<std::string> Host;
    int Port;
  };
  // A missing host marks text that must be refused. Ports run from 1 to 65535, and an IPv6 address
  // needs brackets because in "::1:8080" the port cannot be told from the address.
  const std::vector<TCase> cases = {
      {"8080", "127.0.0.1", 8080},      {"0.0.0.0:8080", "0.0.0.0", 8080}, {"192.0.2.7:1", "192.0.2.7", 1},
      {"[::]:8080", "::", 8080},        {"pi.lan:80", "pi.lan", 80},       {"", std::nullopt, 0},
      {"0", std::nullopt, 0},           {"65536", std::nullopt, 0},        {"::1:8080", std::nullopt, 0},
      {":8080", std::nullopt, 0},       {"host:", std::nullopt, 0},        {"[]:80", std::nullopt, 0},
      {"80a", std::nullopt, 0},         {"-1", std::nullopt, 0},
  };
  for (const TCase& c : cases) {
    const auto parsed = cli::serve::ParseHttpAddress(c.Text);
    ASSERT_EQ(parsed.has_value(), c.Host.has_value()) << c.Text;
    if (!parsed) continue;
    EXPECT_EQ(parsed->Host, *c.Host) << c.Text;
    EXPECT_EQ(parsed->Port, c.Port) << c.Text;
  }
  EXPECT_EQ(cli::serve::HttpStartLine("192.0.2.7", 8080, "TOKEN", false), "http://192.0.2.7:8080/#token=TOKEN");
  EXPECT_EQ(cli::serve::HttpStartLine("fd00::7", 443, "T", true), "https://[fd00::7]:443/#token=T");
  EXPECT_EQ(cli::serve::HttpHostsToOpen("192.0.2.7"), std::vector<std::string>{"192.0.2.7"});
  // The hosts depend on the machine's network, so this only asks that no IPv6 address is offered
  // for an IPv4 wildcard.
  for (const std::string& host : cli::serve::HttpHostsToOpen("0.0.0.0")) EXPECT_EQ(host.find(':'), std::string::npos);
}

TEST(HttpQrCode, IsASquareOfHalfBlocksWithItsQuietZone) {
  const std::string code = cli::serve::QrCodeText("http://192.0.2.7:8080/#token=abcdefghijklmnopqrstuvwxyz012345");
  ASSERT_FALSE(code.empty());
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = code.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(code.substr(at, end - at));
  // Each character a column of two modules; the quiet zone all light.
  const auto columns = [](const std::string& line) {
    std::size_t n = 0;
    // Skips UTF-8 continuation bytes, whose top bits are 10, so the three bytes of a block
    // character count as one column.
    for (unsigned char c : line) n += (c & 0xC0) != 0x80;
    return n;
  };
  const std::size_t width = columns(lines[0]);
  for (const std::string& line : lines) EXPECT_EQ(columns(line), width);
  // A line of text covers two rows of modules and an odd row takes a line of its own: a width of
  // 29 gives 15 lines.
  EXPECT_EQ(lines.size(), (width + 1) / 2);
  // This compares bytes: a space or an upper half block contains one that the full block does not,
  // and would be found.
  EXPECT_EQ(lines[0].find_first_not_of("█"), std::string::npos);
  // Four columns are quiet zone and 17 + 4 × version are the code: for a width of 29, 29 - 4 - 17
  // = 8, which is version 2.
  EXPECT_EQ((width - 4 - 17) % 4, 0u);  // versions grow by four modules
}

// ---- The page in a phone's browser --------------------------------------------------

TEST_F(HttpListenerTest, APhonePressesAndFollowsTheService) {
  for (const char* program : {"/usr/bin/chromium", "/usr/bin/chromedriver", "/usr/bin/python3"})
    if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is missing (tools/install-deps)";
  Start();
  test::PhonePageScript script("http://127.0.0.1:" + std::to_string(port_) + "/#token=" + kToken, "phone-page");
  ASSERT_TRUE(script.Running());

  // The script asks, a line at a time, for what the service would do; the
  // service's answer is a line back.
  bool ended = false;
  // Runs inside the outer Spin's `readable` and may call Spin again. The inner loop is not given
  // the script's output, so the two do not read it in turns.
  auto onLine = [&](const std::string& line) {
    if (line == "end-press") {
      // The press the page made: ended once the service has it.
      ASSERT_TRUE(Spin([&] { return !service_.Queued.empty(); }));
      // Copied, because EndPress moves the press out of the queue before the reply is written.
      const TButton button = *service_.Queued.front().Button;
      EndPress(true, "送信しました");
      script.Reply(button.Maker + " " + button.Category + " " + std::to_string(button.Number));
    } else if (line == "registry") {
      service_.Registered.push_back({"Toshiba", "TV2", 1, "電源", "TV2_1"});
      service_.Registered.push_back({"SONY", "USER", 2, "エアコン", "USER_2"});
      listener_->RegistryChanged();
      script.Reply("ok");
    } else if (line == "elsewhere") {
      const TButton play{"SONY", "VTR2", 3, "再生", "VTR2_3"};
      // No client made this press and it never enters the queue, so it does not count among the
      // Ended ones checked below.
      listener_->PressEnded(&play, {true, "送信しました", "sent"});
      script.Reply("ok");
    } else {
      script.Reply("unknown");
    }
  };
  const bool finished = Spin([&] { return ended; }, {}, {script.Output(true)},
                             [&](int) { ended = !script.ReadLines(onLine); });
  if (!finished) script.Stop();
  // Called before the assertions, since a failed one would leave the test without finishing the
  // script.
  const bool passed = script.Finish();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(passed) << "PhonePage.py failed (its errors above)";
  // What the page pressed: 電源 of the first maker, then of the one chosen.
  ASSERT_EQ(service_.Ended.size(), 2u);
  // Panasonic although SONY was registered first: the page starts from its own order of makers.
  EXPECT_EQ(service_.Ended[0].Button->Maker, "Panasonic");
  EXPECT_EQ(service_.Ended[1].Button->Maker, "SONY");
  EXPECT_EQ(service_.Ended[1].Button->Category, "TV2");
  EXPECT_EQ(service_.Ended[1].Button->Number, 1);
}

}  // namespace
}  // namespace zecon
