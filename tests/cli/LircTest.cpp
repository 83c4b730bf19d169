// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli serve's lircd socket: the protocol as pure functions, and the
// listener in a poll loop of the test's own with a service that records the
// presses, spoken to by Debian's irsend and irw (package lirc) and by raw
// sockets that misbehave.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "CliContext.h"
#include "serve/LircListener.h"
#include "serve/LircProtocol.h"
#include "support/Files.h"
#include "support/LircTools.h"
#include "support/Unprivileged.h"

namespace zecon {
namespace {

using cli::serve::TButton;
using cli::serve::TPressOutcome;
namespace lirc = cli::serve::lirc;
using namespace std::chrono_literals;

// Generous bounds, only so that a fault ends the test instead of hanging it.
constexpr auto kPatience = 60s;

// Builds a registry entry whose key name is the category and number joined by an underscore: "TV2"
// and 1 give "TV2_1". The tests compare presses by that key name, not by caption, and the last two
// fields stay empty.
TButton Button(std::string maker, std::string category, int number, std::string caption) {
  return {maker, category, number, caption, category + "_" + std::to_string(number), {}, {}};
}

// The order and the duplicates matter. LIST replies are expected in this order, caption "1" stands
// on both TV2_2 and TV1_2 so that it is ambiguous, "Lights" has a single owner, and TV1_9 is the
// key that FakeService::CompleteOne fails. Changing an entry changes expected replies in several
// tests.
std::vector<TButton> Registry() {
  return {Button("Acme", "TV2", 1, "電源"), Button("Acme", "TV2", 2, "1"), Button("Acme", "TV1", 2, "1"),
          Button("Acme", "USER", 3, "Lights"), Button("Acme", "TV1", 9, "Broken"), Button("Beta", "VTR1", 5, "")};
}

// ---- The protocol ------------------------------------------------------------

TEST(LircProtocol, LinesAreCutAtNewlinesWhateverTheReadsAndALongLineIsAnsweredOnceAndDropped) {
  // Three times the limit, so one read of it alone already passes the limit, and two reads with no
  // newline between them must still give one cut line.
  const std::string big(3 * lirc::kLineLimit, 'x');
  const struct {
    std::vector<std::string> reads;
    // The flag beside the text is true for a line that was cut at the limit. A line of exactly
    // kLineLimit bytes is still whole; one byte more is cut.
    std::vector<lirc::TLineSplitter::TLine> lines;
    // Bytes the splitter still keeps after the last read: "SEND_ONCE A" and " B" leave 11 + 2 = 13
    // waiting for their newline, while the rest of a line already cut counts for nothing.
    std::size_t held;
  } rows[] = {
      {{"LIST\nVERS", "ION\r\n", "\n"}, {{"LIST", false}, {"VERSION\r", false}, {"", false}}, 0},
      {{"SEND_ONCE A", " B"}, {}, 11 + 2},
      {{std::string("\0\xff\n", 3)}, {{std::string("\0\xff", 2), false}}, 0},
      // Answered as soon as it passes the limit, held no further, its rest
      // dropped up to its newline; the next line is read as ever.
      {{big, big, "tail\nVERSION\n"}, {{std::string(lirc::kLineLimit, 'x'), true}, {"VERSION", false}}, 0},
      {{std::string(lirc::kLineLimit, 'y') + "\nok\n"}, {{std::string(lirc::kLineLimit, 'y'), false}, {"ok", false}}, 0},
      {{std::string(lirc::kLineLimit + 1, 'y') + "\nok\n"}, {{std::string(lirc::kLineLimit, 'y'), true}, {"ok", false}}, 0},
      {{big}, {{std::string(lirc::kLineLimit, 'x'), true}}, 0},
  };
  for (const auto& row : rows) {
    // A fresh splitter for each row, but one vector for all its reads, since Feed appends the
    // lines it completes and keeps the unfinished tail for the next call.
    lirc::TLineSplitter splitter;
    std::vector<lirc::TLineSplitter::TLine> lines;
    for (const std::string& read : row.reads) splitter.Feed(read, lines);
    // The row is named by at most 20 bytes of its first read, so that a failure in a row of
    // several kilobytes stays readable.
    EXPECT_EQ(lines, row.lines) << row.reads[0].substr(0, 20);
    EXPECT_EQ(splitter.Held(), row.held) << row.reads[0].substr(0, 20);
  }
}

// Each row is a command line that ends in a reply without any press. The echo is the line as it
// came, in its own case and spacing, while matching ignores case. In "SEND_ONCE Acme 1" the "1" is
// looked up as a caption and not taken for a count, because a key has to come first.
TEST(LircProtocol, RepliesAreBuiltAsLircdBuildsThem) {
  const std::vector<TButton> buttons = Registry();
  // The length is given because the third byte is NUL; built from the literal alone the string
  // would end after two bytes, and the test would not show that NUL comes through the echo and the
  // message.
  const std::string kBinary("\x01\xfe\x00", 3);
  const struct {
    std::string line, reply;
  } rows[] = {
      {"LIST", "BEGIN\nLIST\nSUCCESS\nDATA\n2\nAcme\nBeta\nEND\n"},
      // irsend LIST "" "" sends empty words; a DOS line end is kept in the echo.
      {"list  \r", "BEGIN\nlist  \r\nSUCCESS\nDATA\n2\nAcme\nBeta\nEND\n"},
      {"LIST Beta", "BEGIN\nLIST Beta\nSUCCESS\nDATA\n1\n0000000000000305 VTR1_5\nEND\n"},
      {"LIST acme user_3", "BEGIN\nLIST acme user_3\nSUCCESS\nDATA\n1\n0000000000000503 USER_3\nEND\n"},
      {"LIST Acme Lights", "BEGIN\nLIST Acme Lights\nSUCCESS\nDATA\n1\n0000000000000503 USER_3\nEND\n"},
      {"LIST Nope", "BEGIN\nLIST Nope\nERROR\nDATA\n1\nunknown remote: \"Nope\"\nEND\n"},
      {"LIST Acme NOPE", "BEGIN\nLIST Acme NOPE\nERROR\nDATA\n1\nunknown command: \"NOPE\"\nEND\n"},
      {"LIST Acme TV2_1 x", "BEGIN\nLIST Acme TV2_1 x\nERROR\nDATA\n1\nbad send packet (trailing ws)\nEND\n"},
      {"LIST Beta Beta", "BEGIN\nLIST Beta Beta\nERROR\nDATA\n1\nunknown command: \"Beta\"\nEND\n"},
      // A caption on two panels names no one key.
      {"SEND_ONCE Acme 1",
       "BEGIN\nSEND_ONCE Acme 1\nERROR\nDATA\n1\nambiguous command: \"1\" (TV2_2, TV1_2)\nEND\n"},
      {"Version", "BEGIN\nVersion\nSUCCESS\nDATA\n1\n9.9\nEND\n"},
      {"SEND_ONCE", "BEGIN\nSEND_ONCE\nERROR\nDATA\n1\nremote missing\nEND\n"},
      {"SEND_ONCE Acme", "BEGIN\nSEND_ONCE Acme\nERROR\nDATA\n1\ncode missing\nEND\n"},
      {"SEND_ONCE Nope TV2_1 700", "BEGIN\nSEND_ONCE Nope TV2_1 700\nERROR\nDATA\n1\nunknown remote: \"Nope\"\nEND\n"},
      {"SEND_ONCE Acme TV2_1 601",
       "BEGIN\nSEND_ONCE Acme TV2_1 601\nERROR\nDATA\n1\ntoo many repeats: \"601\" > \"600\"\nEND\n"},
      {"SEND_ONCE Acme TV2_1 -1",
       "BEGIN\nSEND_ONCE Acme TV2_1 -1\nERROR\nDATA\n1\ntoo many repeats: \"-1\" > \"600\"\nEND\n"},
      {"SEND_ONCE Acme TV2_1 99999999999999999999999",
       "BEGIN\nSEND_ONCE Acme TV2_1 99999999999999999999999\nERROR\nDATA\n1\ntoo many repeats: "
       "\"99999999999999999999999\" > \"600\"\nEND\n"},
      // Nothing is planned when one key is unknown.
      {"SEND_ONCE Acme TV2_1 NOPE USER_3",
       "BEGIN\nSEND_ONCE Acme TV2_1 NOPE USER_3\nERROR\nDATA\n1\nunknown command: \"NOPE\"\nEND\n"},
      {"SEND_START Acme TV2_1 3", "BEGIN\nSEND_START Acme TV2_1 3\nERROR\nDATA\n1\nbad send packet (trailing ws)\nEND\n"},
      {"SEND_START Acme", "BEGIN\nSEND_START Acme\nERROR\nDATA\n1\ncode missing\nEND\n"},
      {"SET_TRANSMITTERS", "BEGIN\nSET_TRANSMITTERS\nERROR\nDATA\n1\nno arguments given\nEND\n"},
      {"set_transmitters 1 2",
       "BEGIN\nset_transmitters 1 2\nERROR\nDATA\n1\nhardware does not support multiple transmitters\nEND\n"},
      {"SIMULATE 0000000000000001 00 KEY Acme",
       "BEGIN\nSIMULATE 0000000000000001 00 KEY Acme\nERROR\nDATA\n1\nSIMULATE command is disabled\nEND\n"},
      {"DRV_OPTION", "BEGIN\nDRV_OPTION\nERROR\nDATA\n1\nIllegal argument (protocol error): \nEND\n"},
      {"DRV_OPTION a", "BEGIN\nDRV_OPTION a\nERROR\nDATA\n1\nIllegal argument (protocol error): a\nEND\n"},
      {"DRV_OPTION a b", "BEGIN\nDRV_OPTION a b\nERROR\nDATA\n1\nCannot set driver option, code: 0\nEND\n"},
      {"SET_INPUTLOG null", "BEGIN\nSET_INPUTLOG null\nSUCCESS\nEND\n"},
      {"", "BEGIN\n\nERROR\nDATA\n1\nbad send packet\nEND\n"},
      {" \t", "BEGIN\n \t\nERROR\nDATA\n1\nbad send packet\nEND\n"},
      {"FOO bar", "BEGIN\nFOO bar\nERROR\nDATA\n1\nunknown directive: \"FOO\"\nEND\n"},
      {kBinary, "BEGIN\n" + kBinary + "\nERROR\nDATA\n1\nunknown directive: \"" + kBinary + "\"\nEND\n"},
  };
  // The kind is checked besides the text: a refused send must come out as a Reply and not as a
  // send that also carries an error. The "9.9" passed here is what the VERSION row expects back.
  for (const auto& row : rows) {
    const lirc::TPlan plan = lirc::PlanCommand(row.line, buttons, "9.9");
    EXPECT_EQ(plan.Kind, lirc::TPlan::TKind::Reply) << row.line;
    EXPECT_EQ(plan.Reply, row.reply) << row.line;
  }
  // A newline inside a message becomes a space. The packet announces one data line, so a second
  // one would put a client that counts lines out of step.
  EXPECT_EQ(lirc::ErrorReply("X", "two\nlines"), "BEGIN\nX\nERROR\nDATA\n1\ntwo lines\nEND\n");
  // Without data the DATA part is left out altogether, with no count of 0 in its place.
  EXPECT_EQ(lirc::SuccessReply("LIST"), "BEGIN\nLIST\nSUCCESS\nEND\n");
  EXPECT_EQ(lirc::TooLongReply("ab"), "BEGIN\nab\nERROR\nDATA\n1\nbad send packet (longer than 1024 bytes)\nEND\n");
}

// Here the lines are accepted. Keys may be given by key name or by caption in any case, and come
// out as registry entries in the order written. A number after the keys is the count: "電源 lights
// 3" gives TV2_1 and USER_3 with count 3, and a count of 0 still means one press.
TEST(LircProtocol, SendsAreReadIntoKeysInOrderAndACount) {
  const std::vector<TButton> buttons = Registry();
  using K = lirc::TPlan::TKind;
  const struct {
    std::string line;
    K kind;
    std::vector<std::string> keys;
    // Stays 1 where no count can be given, as for SEND_STOP, which may also come with no keys at
    // all.
    int count;
  } rows[] = {
      {"SEND_ONCE Acme TV2_1", K::SendOnce, {"TV2_1"}, 1},
      {"send_once acme tv2_1 USER_3 tv1_2", K::SendOnce, {"TV2_1", "USER_3", "TV1_2"}, 1},
      {"SEND_ONCE Acme 電源 lights 3", K::SendOnce, {"TV2_1", "USER_3"}, 3},
      {"SEND_ONCE Acme TV2_1 0", K::SendOnce, {"TV2_1"}, 1},
      {"SEND_ONCE\tAcme\tTV2_1\t600", K::SendOnce, {"TV2_1"}, 600},
      {"SEND_START Acme Lights", K::SendStart, {"USER_3"}, 1},
      {"SEND_STOP", K::SendStop, {}, 1},
      {"SEND_STOP acme TV2_1", K::SendStop, {"TV2_1"}, 1},
  };
  for (const auto& row : rows) {
    const lirc::TPlan plan = lirc::PlanCommand(row.line, buttons, "");
    // The reply is printed on failure because it says why a line meant to be accepted was refused.
    EXPECT_EQ(plan.Kind, row.kind) << row.line << " " << plan.Reply;
    std::vector<std::string> keys;
    for (const TButton& b : plan.Keys) keys.push_back(b.KeyName);
    EXPECT_EQ(keys, row.keys) << row.line;
    EXPECT_EQ(plan.Count, row.count) << row.line;
  }
  // The maker comes back as the registry spells it, not as the client typed it, even when no key
  // is named.
  EXPECT_EQ(lirc::PlanCommand("SEND_STOP ACME", buttons, "").Maker, "Acme");
}

// ---- The listener in a loop --------------------------------------------------

// The service as the listener sees it: presses recorded in order; each
// completed at once by the loop, or when the test says.
class FakeService : public cli::serve::TService {
 public:
  // Replaced by a test to change the registry. The listener reads it on the loop's thread, so the
  // change has to be made through LircLoop::Do and followed by RegistryChanged().
  std::vector<TButton> buttons = Registry();
  std::vector<std::string> pressed;  // key names, in the order queued
  // Presses whose end is still owed to the listener, oldest first. An entry leaves here when it
  // ends, while its name stays in `pressed`.
  std::deque<std::pair<TButton, TDone>> waiting;
  std::vector<std::string> log;
  bool refuse = false;

  const std::vector<TButton>& Buttons() const override { return buttons; }
  // Keeps the callback and never calls it from here, so a press cannot end inside the very call
  // that queued it; its end comes later from CompleteOne.
  bool QueuePress(const TButton& button, TDone done) override {
    if (refuse) return false;
    pressed.push_back(button.KeyName);
    waiting.emplace_back(button, std::move(done));
    return true;
  }
  bool QueueClock(TDone) override { return false; }
  void Log(const std::string& line) override { log.push_back(line); }
  // Ends the first waiting press as the service would: TV1_9 fails as a unit
  // that does not answer.
  bool CompleteOne() {
    if (waiting.empty()) return false;
    // The press is taken off the queue before its callback runs, since the callback may call
    // QueuePress again, as a SEND_START repeat does. The new press then lands behind those already
    // waiting, which gives other clients their turn.
    auto [button, done] = std::move(waiting.front());
    waiting.pop_front();
    TPressOutcome outcome;
    // A failed press still reaches the callback, with the words a client is expected to see:
    // irsend prints this text for the key captioned "Broken".
    outcome.Sent = button.KeyName != "TV1_9";
    outcome.Logged = outcome.Sent ? "sent" : "the unit did not answer (time-out)";
    done(outcome);
    return true;
  }
};

// The listener served on a thread of its own, as the service's loop serves
// it; the test talks to it through Do(), run on that thread between polls.
class LircLoop {
 public:
  // With autoComplete false nothing ends a press but the test's own CompleteOne, which lets a test
  // stop between two presses and look at the queue.
  explicit LircLoop(cli::serve::TLircOptions options, bool autoComplete = true) : autoComplete_(autoComplete) {
    options.Version = "9.9";
    // Built on the test's thread before the loop's thread exists, so a socket that cannot be
    // opened throws to the caller.
    listener_ = std::make_unique<cli::serve::LircListener>(service_, std::move(options));
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, because Run uses the listener and the eventfd from its first round.
    thread_ = std::thread([this] { Run(); });
  }

  // Runs fn on the loop's thread and returns what it gives.
  template <typename Fn>
  auto Do(Fn fn) {
    using R = decltype(fn());
    // The lock, the condition and the result live on the caller's stack and the task refers to
    // them, so Do must not return before the task has run. Calling Do from inside a task would
    // wait forever, as the loop's thread would be waiting for itself.
    std::mutex m;
    std::condition_variable cv;
    bool ran = false;
    // An optional of void does not exist, so a function that returns nothing gets an int in its
    // place, which is never filled or read.
    std::optional<std::conditional_t<std::is_void_v<R>, int, R>> result;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back([&] {
        if constexpr (std::is_void_v<R>) {
          fn();
        } else {
          result = fn();
        }
        // Held while notifying: the waiting caller can then not wake, return and destroy the
        // condition while notify_all is still using it.
        std::lock_guard l(m);
        ran = true;
        cv.notify_all();
      });
    }
    // Written after the task is in the queue. The loop may be sleeping in poll with no time limit,
    // and the eventfd is what wakes it to find the task.
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    std::unique_lock lock(m);
    // The predicate covers the case where the task has already run before the wait begins, when no
    // further notification would come.
    cv.wait(lock, [&] { return ran; });
    if constexpr (!std::is_void_v<R>) return *result;
  }
  ~LircLoop() {
    // Set as a task, so stop_ is touched by the loop's thread alone and needs no lock. The thread
    // finishes that round and leaves; the listener is destroyed once nothing serves it any more,
    // and the eventfd is closed last.
    Do([this] { stop_ = true; });
    thread_.join();
    listener_.reset();
    close(wake_);
  }
  // Waits, looking after every round of the loop, until `ready` holds.
  bool WaitFor(const std::function<bool(FakeService&, cli::serve::LircListener&)>& ready) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
      // The condition is evaluated on the loop's thread between rounds, so it can read the service
      // and the listener without a lock.
      if (Do([&] { return ready(service_, *listener_); })) return true;
      std::unique_lock lock(mutex_);
      // A round that ends between the check above and this wait notifies no one; the limit of 100
      // ms turns that lost wake-up into a short delay.
      roundCv_.wait_for(lock, 100ms);
    }
    return false;
  }

  // While the thread runs, these two belong to it and tests reach them through Do or WaitFor. The
  // service is declared first because the listener is built on it and must not outlive it.
  FakeService service_;
  std::unique_ptr<cli::serve::LircListener> listener_;

 private:
  void Run() {
    while (!stop_) {
      // Rebuilt for each round, as the listener's descriptors change when clients come and go. The
      // eventfd comes first and the listener adds its own behind it; Serve is then handed the same
      // vector with what poll found.
      std::vector<pollfd> fds = {{wake_, POLLIN, 0}};
      listener_->AddPollFds(fds);
      // A waiting press will be ended by this loop and not by a descriptor, so poll must not sleep
      // on it: the timeout is 0 then, and unlimited otherwise.
      const bool pending = autoComplete_ && !service_.waiting.empty();
      poll(fds.data(), fds.size(), pending ? 0 : -1);
      // Reading sets the eventfd back to zero, or poll would return at once ever after. It is
      // non-blocking, so a round woken by a client does not hang here.
      uint64_t count;
      (void)!read(wake_, &count, sizeof count);
      listener_->Serve(fds);
      // Presses end from the loop, one round after they were queued.
      if (autoComplete_) {
        // The number is taken before the first callback runs. A repeat queues its next press from
        // the callback; counting those as well would run SEND_START up to its limit within one
        // round, with no poll in which a SEND_STOP could be heard.
        for (std::size_t n = service_.waiting.size(); n > 0 && service_.CompleteOne(); --n) {
        }
      }
      std::deque<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock and run without it, so other threads can queue tasks
        // meanwhile. They run after Serve, so a test sees the state at the end of a round.
        tasks.swap(tasks_);
      }
      for (auto& task : tasks) task();
      roundCv_.notify_all();
    }
  }

  bool autoComplete_;
  bool stop_ = false;
  int wake_ = -1;
  // Guards tasks_, and is the lock that WaitFor sleeps on; the service and the listener are not
  // under it.
  std::mutex mutex_;
  std::condition_variable roundCv_;
  std::deque<std::function<void()>> tasks_;
  std::thread thread_;
};

using test::HaveIrsend;
using test::Lines;
using test::RunTool;
using test::Tool;
using test::TTool;

// Gives each test a folder and a socket path of its own, starts the loop when the test asks for
// it, and offers both kinds of client: the lirc tools through Irsend, and bare sockets through
// Connect and ReadUntil.
class LircListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveIrsend()) GTEST_SKIP() << "irsend and irw (package lirc; tools/install-deps) are not installed";
    // The process number and the test's name keep test processes running side by side out of each
    // other's sockets.
    folder_ = std::filesystem::temp_directory_path() / ("zecon-lirc-" + std::to_string(getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The "lirc" folder is not made here, since making it is the listener's task and one test
    // checks its mode.
    path_ = (folder_ / "lirc" / "lircd").string();
  }
  void TearDown() override {
    // The loop goes first, so that the listener can remove its socket while the folder is still
    // there.
    loop_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  cli::serve::TLircOptions Options() const {
    cli::serve::TLircOptions options;
    options.SocketPath = path_;
    return options;
  }
  // Call it with no loop running: make_unique builds the new listener before loop_ gives up the
  // old one, and a socket that is still live refuses a second listener.
  LircLoop& Start(bool autoComplete = true, std::optional<std::string> listen = std::nullopt) {
    cli::serve::TLircOptions options = Options();
    options.Listen = std::move(listen);
    loop_ = std::make_unique<LircLoop>(options, autoComplete);
    return *loop_;
  }
  // The list is copied on the loop's thread, so the test compares a copy that no later press can
  // change.
  std::vector<std::string> Pressed() { return loop_->Do([&] { return loop_->service_.pressed; }); }
  // Blocks until irsend has ended. With autoComplete false it fits only commands that need no
  // press to finish; a SEND_ONCE would wait for a CompleteOne that the blocked test cannot call.
  TTool Irsend(std::vector<std::string> args) {
    args.insert(args.begin(), {"irsend", "-d", path_});
    return RunTool(args);
  }
  // Gives a connected descriptor that the caller must close, or -1. The test's name is part of
  // path_, which has to fit sun_path (108 bytes on Linux) with its closing NUL, supplied here by
  // the zeroed struct; a very long test name would use up that room.
  int Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // Reads from `fd` until what was read ends with `end`.
  static std::string ReadUntil(int fd, const std::string& end) {
    // Stops when `end` is the very last thing read, so pass the ending of the last reply expected:
    // with more bytes behind it in the same read, it would go on waiting. On a closed connection
    // or after the time limit it returns what there is, and the caller's comparison shows what is
    // missing.
    std::string got;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while ((got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) &&
           std::chrono::steady_clock::now() < until) {
      pollfd p = {fd, POLLIN, 0};
      // Waits in slices of a second, so the overall time limit is looked at even when nothing
      // arrives.
      if (poll(&p, 1, 1000) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  std::filesystem::path folder_;
  std::string path_;
  std::unique_ptr<LircLoop> loop_;
};

TEST_F(LircListenerTest, IrsendCommandLinesAreAnsweredAsLircdAnswersThem) {
  Start();
  // `status` is irsend's exit status and `out` what it prints. In the second row TV2_1 is pressed
  // twice because "電源" is the caption of that same key.
  const struct {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;
    std::vector<std::string> pressed;
  } rows[] = {
      {{"SEND_ONCE", "Acme", "TV2_1"}, 0, {}, {"TV2_1"}},
      {{"send_once", "acme", "tv2_1", "電源", "Lights"}, 0, {}, {"TV2_1", "TV2_1", "USER_3"}},
      {{"--count=2", "SEND_ONCE", "Acme", "TV2_1", "USER_3"}, 0, {}, {"TV2_1", "TV2_1", "USER_3", "USER_3"}},
      // irsend sends each key as a command of its own: the keys before the
      // unknown one are sent.
      {{"SEND_ONCE", "Acme", "TV2_1", "NOPE"}, 1, {"unknown command: \"NOPE\""}, {"TV2_1"}},
      {{"SEND_ONCE", "Nope", "TV2_1"}, 1, {"unknown remote: \"Nope\""}, {}},
      // The unit's failure in the words of the log; the count stops there.
      {{"--count=3", "SEND_ONCE", "Acme", "Broken"}, 1, {"the unit did not answer (time-out)"}, {"TV1_9"}},
      {{"LIST", "", ""}, 0, {"Acme", "Beta"}, {}},
      {{"LIST", "Acme", ""},
       0,
       {"0000000000000201 TV2_1", "0000000000000202 TV2_2", "0000000000000102 TV1_2", "0000000000000503 USER_3",
        "0000000000000109 TV1_9"},
       {}},
      {{"LIST", "Acme", "lights"}, 0, {"0000000000000503 USER_3"}, {}},
      {{"LIST", "Acme", "NOPE"}, 1, {"unknown command: \"NOPE\""}, {}},
      {{"VERSION", "", ""}, 0, {"9.9"}, {}},
      // irsend prints no reply of these two, only fails (as against lircd).
      {{"SET_TRANSMITTERS", "1"}, 1, {}, {}},
      {{"SIMULATE", "0000000000000001 00 KEY_1 Acme"}, 1, {}, {}},
      {{"SEND_STOP", "Acme", "TV2_1"}, 1, {"not repeating"}, {}},
      {{"FROB", "Acme", "TV2_1"}, 1, {"unknown directive: \"FROB\""}, {}},
  };
  for (const auto& row : rows) {
    std::string name;
    for (const std::string& a : row.args) name += a + " ";
    // One listener serves all rows, so the record is emptied to leave each row its own presses.
    loop_->Do([&] { loop_->service_.pressed.clear(); });
    const TTool got = Irsend(row.args);
    EXPECT_EQ(got.status, row.status) << name << got.err;
    EXPECT_EQ(Lines(got.out), row.out) << name << got.err;
    EXPECT_EQ(Pressed(), row.pressed) << name;
  }
}

TEST_F(LircListenerTest, ASendOnceLineWithAnUnknownKeySendsNoneAndOneConnectionCarriesManyCommands) {
  Start();
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  // Three commands in one write. The first is refused whole, so its TV2_1 is not pressed; the
  // second presses each key twice before going on to the next; VERSION is answered after those
  // presses have ended, which keeps the replies in the order of the commands.
  const std::string lines = "SEND_ONCE Acme TV2_1 NOPE\nSEND_ONCE Acme USER_3 TV2_1 2\nVERSION\n";
  ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  EXPECT_EQ(ReadUntil(fd, "9.9\nEND\n"),
            "BEGIN\nSEND_ONCE Acme TV2_1 NOPE\nERROR\nDATA\n1\nunknown command: \"NOPE\"\nEND\n"
            "BEGIN\nSEND_ONCE Acme USER_3 TV2_1 2\nSUCCESS\nEND\n"
            "BEGIN\nVERSION\nSUCCESS\nDATA\n1\n9.9\nEND\n");
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"USER_3", "USER_3", "TV2_1", "TV2_1"}));
  close(fd);
}

TEST_F(LircListenerTest, SendStartRepeatsUntilSendStopOfAnotherCallAndOtherPressesHaveTheirTurn) {
  // Presses end by hand from here on, which makes the order of the queue exact instead of a matter
  // of timing.
  Start(false);
  auto complete = [&] { return loop_->Do([&] { return loop_->service_.CompleteOne(); }); };
  // irsend SEND_START returns once the first press has ended.
  Tool start({"irsend", "-d", path_, "SEND_START", "Acme", "TV2_1"});
  ASSERT_TRUE(loop_->WaitFor([](FakeService& s, auto&) { return s.waiting.size() == 1; }));
  ASSERT_TRUE(complete());
  EXPECT_EQ(start.Wait().status, 0);
  // Each press queued again as the last ends.
  ASSERT_TRUE(loop_->WaitFor([](FakeService& s, auto&) { return s.waiting.size() == 1; }));
  ASSERT_TRUE(complete());
  ASSERT_TRUE(loop_->WaitFor([](FakeService& s, auto&) { return s.pressed.size() == 3; }));
  // Another client's press waits behind one repeat, not behind all of them.
  Tool once({"irsend", "-d", path_, "SEND_ONCE", "Acme", "USER_3"});
  ASSERT_TRUE(loop_->WaitFor([](FakeService& s, auto&) { return s.pressed.size() == 4; }));
  // Ending the third TV2_1 queues a fifth press behind the waiting USER_3; the next call then ends
  // USER_3 and lets the second irsend return. One TV2_1 is left in the queue.
  ASSERT_TRUE(complete());
  ASSERT_TRUE(complete());
  EXPECT_EQ(once.Wait().status, 0);
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"TV2_1", "TV2_1", "TV2_1", "USER_3", "TV2_1"}));
  // A second repeat, and SEND_STOP of another key, are refused.
  TTool got = Irsend({"SEND_START", "Acme", "USER_3"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(Lines(got.out), std::vector<std::string>{"already repeating"});
  got = Irsend({"SEND_STOP", "Acme", "USER_3"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(Lines(got.out), std::vector<std::string>{"specified code does not match"});
  got = Irsend({"SEND_STOP", "Acme", "TV2_1"});
  EXPECT_EQ(got.status, 0) << got.out << got.err;
  // The repeat counts as over as soon as SEND_STOP is accepted, although its last queued press has
  // not ended yet.
  EXPECT_FALSE(loop_->Do([&] { return loop_->listener_->Repeating().has_value(); }));
  // The press already queued is made; none after it.
  ASSERT_TRUE(complete());
  // Ending that last press must not queue another one, so the queue is now empty and the count
  // stays at five.
  EXPECT_FALSE(complete());
  EXPECT_EQ(Pressed().size(), 5u);
  got = Irsend({"SEND_STOP", "Acme", "TV2_1"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(Lines(got.out), std::vector<std::string>{"not repeating"});
}

TEST_F(LircListenerTest, ARepeatWithNoSendStopEndsOfItselfAndIsLogged) {
  Start();
  EXPECT_EQ(Irsend({"SEND_START", "Acme", "TV2_1"}).status, 0);
  ASSERT_TRUE(loop_->WaitFor([](FakeService&, auto& l) { return !l.Repeating(); }));
  // The first press counts towards the limit. The log text below spells the number out as 100, so
  // it has to change together with kRepeatLimit.
  EXPECT_EQ(Pressed().size(), static_cast<std::size_t>(cli::serve::LircListener::kRepeatLimit));
  const std::vector<std::string> log = loop_->Do([&] { return loop_->service_.log; });
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("SEND_START of Acme TV2_1 stopped after 100 presses"), std::string::npos) << log[0];
}

TEST_F(LircListenerTest, IrwSeesSighupWhenTheRegistryChangesAndListAnswersFromTheNewOne) {
  Start();
  Tool irw({"irw", path_});
  // irw has to be accepted before the registry changes; a client that is not yet a connection
  // would not get the packet.
  ASSERT_TRUE(loop_->WaitFor([](FakeService&, auto& l) { return l.Connections() == 1; }));
  // The new buttons and the notice go in one task, so no command is served between the two.
  loop_->Do([&] {
    loop_->service_.buttons = {Button("Gamma", "TV1", 1, "")};
    loop_->listener_->RegistryChanged();
  });
  EXPECT_TRUE(irw.OutputHolds("BEGIN\nSIGHUP\nEND\n"));
  const TTool got = Irsend({"LIST", "", ""});
  EXPECT_EQ(Lines(got.out), std::vector<std::string>{"Gamma"});
}

TEST_F(LircListenerTest, TcpListensOnLoopbackAndIrsendAddressReachesIt) {
  // Port 0 lets the kernel pick a free one, so the test cannot collide with a running service;
  // TcpPort() tells which it was.
  Start(true, "0");
  const int port = loop_->Do([&] { return loop_->listener_->TcpPort(); });
  ASSERT_GT(port, 0);
  const TTool got = RunTool({"irsend", "-a", "127.0.0.1:" + std::to_string(port), "SEND_ONCE", "Acme", "TV2_1"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(Pressed(), std::vector<std::string>{"TV2_1"});
  // The socket path must be free first. Otherwise the constructors below would throw because the
  // socket is in use, and the test would pass without the address ever being refused.
  loop_.reset();
  for (const std::string bad : {"x", "70000", "1.2.3:4:", "[::1", "nohost:1"}) {
    cli::serve::TLircOptions options = Options();
    options.Listen = bad;
    FakeService service;
    EXPECT_THROW(cli::serve::LircListener(service, options), cli::TFailure) << bad;
  }
}

TEST_F(LircListenerTest, JunkAMegabyteLineAndBinaryBytesCostBoundedMemoryAndHoldUpNoOne) {
  Start();
  const int big = Connect();
  ASSERT_GE(big, 0);
  // Half a megabyte of one line, and the answer to another client meanwhile.
  const std::string chunk(64 * 1024, 'z');
  // 8 × 64 KiB = 512 KiB without a newline. The descriptor blocks, so these writes get through
  // only if the listener goes on reading a line it has already given up.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(write(big, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  EXPECT_EQ(Lines(Irsend({"VERSION", "", ""}).out), std::vector<std::string>{"9.9"});
  // The bound is made of the line limit and a fixed allowance, so it does not grow with the half
  // megabyte sent.
  EXPECT_LE(loop_->Do([&] { return loop_->listener_->HeldBytes(); }), 2 * lirc::kLineLimit + 1024);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(write(big, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  const std::string binary("\x01\xfe\x00", 3);
  // The newline ends the dropped line, now a full megabyte. What follows must be read as ordinary
  // commands, with one error for the long line and not one for each read of it.
  const std::string rest = "\n" + binary + "\nVERSION\n";
  ASSERT_EQ(write(big, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  const std::string got = ReadUntil(big, "9.9\nEND\n");
  EXPECT_EQ(got, "BEGIN\n" + std::string(lirc::kLineLimit, 'z') +
                     "\nERROR\nDATA\n1\nbad send packet (longer than 1024 bytes)\nEND\n" + "BEGIN\n" + binary +
                     "\nERROR\nDATA\n1\nunknown directive: \"" + binary + "\"\nEND\n" +
                     "BEGIN\nVERSION\nSUCCESS\nDATA\n1\n9.9\nEND\n");
  close(big);
}

TEST_F(LircListenerTest, AClientThatNeverReadsIsNoLongerReadFromAndHoldsUpNoOne) {
  Start();
  const int deaf = Connect();
  ASSERT_GE(deaf, 0);
  // A full socket then shows as EAGAIN; a blocking write would hang the test at the very point it
  // wants to reach.
  fcntl(deaf, F_SETFL, O_NONBLOCK);
  // Commands until the kernel takes no more: the listener has stopped
  // reading them, its replies waiting unread.
  std::string lines;
  // 1000 lines of 10 bytes each. A write may be taken in part, and the next one starts from the
  // beginning again, so a command can be broken at the joint; it still draws a reply, which is all
  // that is needed here.
  for (int i = 0; i < 1000; ++i) lines += "LIST Acme\n";
  std::size_t sent = 0;
  for (int round = 0; round < 100000; ++round) {
    bool wrote = false;
    for (ssize_t n; (n = write(deaf, lines.data(), lines.size())) > 0;) {
      sent += static_cast<std::size_t>(n);
      wrote = true;
    }
    ASSERT_EQ(errno, EAGAIN);
    // A round of the loop, for the listener to read what it still reads.
    loop_->Do([] {});
    // A whole round of the loop made no room for a single byte, so the listener has stopped taking
    // from this client.
    if (!wrote) break;
  }
  // More than the listener holds: the rest waits in the kernel.
  EXPECT_GT(sent, cli::serve::LircListener::kOutputLimit);
  EXPECT_LE(loop_->Do([&] { return loop_->listener_->HeldBytes(); }),
            cli::serve::LircListener::kOutputLimit + 8 * 1024 + 4096);
  EXPECT_EQ(Irsend({"SEND_ONCE", "Acme", "TV2_1"}).status, 0);
  // SIGHUP packets for one who never reads pile up to a bound, then it is
  // given up.
  for (int i = 0; i < 20000 && loop_->Do([&] { return loop_->listener_->Connections(); }) > 0; ++i)
    loop_->Do([&] { loop_->listener_->RegistryChanged(); });
  // The loop above ends as soon as the client is dropped; its 20000 is only a stop in case that
  // never happens, and this check tells the two apart.
  EXPECT_EQ(loop_->Do([&] { return loop_->listener_->Connections(); }), 0u);
  close(deaf);
}

TEST_F(LircListenerTest, AFewHundredIdleClientsCostNothingAndEveryOneHearsSighup) {
  Start();
  std::vector<int> idle;
  // Both ends of each connection are open in this process, so 300 clients take about 600
  // descriptors; a larger number can run into the usual soft limit of 1024.
  for (int i = 0; i < 300; ++i) {
    idle.push_back(Connect());
    ASSERT_GE(idle.back(), 0);
  }
  // On a Unix socket connect succeeds once the connection is in the backlog, so the clients are
  // not yet known to the listener when the loop above ends.
  ASSERT_TRUE(loop_->WaitFor([](FakeService&, auto& l) { return l.Connections() == 300; }));
  EXPECT_EQ(loop_->Do([&] { return loop_->listener_->HeldBytes(); }), 0u);
  EXPECT_EQ(Irsend({"SEND_ONCE", "Acme", "TV2_1"}).status, 0);
  loop_->Do([&] { loop_->listener_->RegistryChanged(); });
  for (int fd : idle) EXPECT_EQ(ReadUntil(fd, "END\n"), lirc::kSighupPacket);
  for (int fd : idle) close(fd);
  // Closing the clients' ends has to reach the listener through poll and release each connection,
  // without any command being sent.
  ASSERT_TRUE(loop_->WaitFor([](FakeService&, auto& l) { return l.Connections() == 0; }));
}

TEST_F(LircListenerTest, TheSocketIsTheOwnersInAFolderMadeForItAndRemovedAtTheEnd) {
  Start();
  struct stat st {};
  ASSERT_EQ(stat((folder_ / "lirc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // lstat looks at the entry itself, so a link leading to a socket would not pass for one.
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u);
  loop_.reset();
  EXPECT_NE(lstat(path_.c_str(), &st), 0);
}

TEST_F(LircListenerTest, AStaleSocketIsReplacedALiveOneAndWhatIsNoSocketAreNot) {
  std::filesystem::create_directories(folder_ / "lirc");
  // A killed service's socket: bound, no one listening.
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing a bound Unix socket leaves its name in the file system; a connection to it is then
    // refused, which is how it differs from a live one.
    close(fd);
  }
  Start();
  EXPECT_EQ(Irsend({"SEND_ONCE", "Acme", "TV2_1"}).status, 0);
  // A second start on the live socket fails, and leaves the first working.
  {
    // This listener is built on the test's thread with a service of its own, while the first is
    // still being served by loop_.
    FakeService service;
    try {
      cli::serve::LircListener second(service, Options());
      ADD_FAILURE() << "a live socket was taken over";
    } catch (const cli::TFailure& failure) {
      EXPECT_EQ(failure.Status, 1);
      EXPECT_NE(failure.Message.find("is in use by a running service"), std::string::npos) << failure.Message;
    }
  }
  EXPECT_EQ(Irsend({"SEND_ONCE", "Acme", "TV2_1"}).status, 0);
  // Ends the live service, which removes its socket and leaves the path free for the plain file.
  loop_.reset();

  // A file that is no socket, and a symbolic link of another user, are left
  // as they are.
  test::WriteBytes(path_, "mine");
  {
    FakeService service;
    EXPECT_THROW(cli::serve::LircListener(service, Options()), cli::TFailure);
  }
  EXPECT_EQ(test::ReadBytes(path_), "mine");
  std::filesystem::remove(path_);
  const std::string target = (folder_ / "target").string();
  test::WriteBytes(target, "theirs");
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  // lchown changes the link and not its target. Giving a file to another user needs root's rights,
  // so without them the test ends here.
  ASSERT_EQ(lchown(path_.c_str(), test::kNobody, test::kNobody), 0);
  {
    FakeService service;
    EXPECT_THROW(cli::serve::LircListener(service, Options()), cli::TFailure);
  }
  EXPECT_EQ(test::ReadBytes(target), "theirs");
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  // The link must still be there as well: refusing to start includes not replacing it.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Another user's link in place of the folder is not followed either.
  std::filesystem::remove_all(folder_ / "lirc");
  std::filesystem::create_directories(folder_ / "elsewhere");
  ASSERT_EQ(symlink((folder_ / "elsewhere").c_str(), (folder_ / "lirc").c_str()), 0);
  ASSERT_EQ(lchown((folder_ / "lirc").c_str(), test::kNobody, test::kNobody), 0);
  {
    FakeService service;
    EXPECT_THROW(cli::serve::LircListener(service, Options()), cli::TFailure);
  }
  // Had the link been followed, the socket would have been made in the folder it points to.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere" / "lircd"));
}

}  // namespace
}  // namespace zecon
