// SPDX-License-Identifier: GPL-3.0-or-later
// The session engine against a fake port, one tick at a time: which bytes go
// out on which tick, when replies are accepted, and when the port is closed.
// Then over a pseudo-terminal against a device that never stops talking.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/link/Commands.h"
#include "core/link/PosixSerialPort.h"
#include "core/link/SessionEngine.h"
#include "support/FakeSerialPort.h"
#include "support/FormFixture.h"
#include "support/Pty.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

struct FakeHost : SessionHost {
  int portIndex = 0;
  std::vector<std::string> errors;  // UTF-8
  std::string status;               // UTF-8
  bool timerEnabled = false;
  int infoReplies = 0;
  std::string infoSeen;
  int signals = 0;
  int PortItemIndex() const override { return portIndex; }
  void ErrorOut(const std::string& text) override {
    errors.push_back(SjisToUtf8(text));
    status = errors.back();
  }
  void StatusText(const std::string& text) override { status = SjisToUtf8(text); }
  void SetTimerEnabled(bool enabled) override { timerEnabled = enabled; }
  void InfoReplyComplete() override { ++infoReplies; }
  void SignalReceived() override { ++signals; }
  std::string working;  // the working signal the engine delivers into
  bool AcceptSignal(std::string_view signal) override {
    working = signal;
    return true;
  }
};

const std::string kTimeout = "RS232C通信でタイムアウトが発生しました";
const std::string kBusy = "送信処理中は次の送信が出来ません";

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(port, host) {}

  // One tick of the timer, as the view gives it while the timer is on.
  std::string Tick() {
    if (host.timerEnabled) engine.TimerInt();
    return port.TakeWritten();
  }
  // Ticks until the session ends (or the limit), with `arriving` coming in
  // before each tick; returns the ticks used.
  int RunToEnd(int limit = 200, const std::string& arriving = {}) {
    int n = 0;
    while (engine.SessionBusy() && n < limit) {
      port.Arrive(arriving);
      Tick();
      ++n;
    }
    return n;
  }
  // Starts a session; its first pass has already sent the first "Q".
  void Start(std::string_view script) {
    ASSERT_EQ(engine.StartSession(script), 0);
    ASSERT_EQ(port.TakeWritten(), "Q");
  }
  // Answers the handshake that is pending, on the next tick.
  std::string Answer() {
    port.Arrive("A");
    return Tick();
  }
  bool Idle() const { return !engine.SessionBusy() && !host.timerEnabled && !port.isOpen; }

  test::FakeSerialPort port;
  FakeHost host;
  SessionEngine engine;
};

TEST_F(EngineTest, CodeSessionSendsHandshakeCommandHandshake) {
  engine.CommandText.Set("10*");
  ASSERT_EQ(engine.StartSession(script::kSendCode), 0);
  EXPECT_EQ(port.opened, std::vector<std::string>{"COM1"});
  EXPECT_EQ(port.TakeWritten(), "Q");  // the first pass runs inside StartSession
  EXPECT_TRUE(host.timerEnabled);
  EXPECT_EQ(Tick(), "Q");              // no answer yet: a fresh "Q"
  EXPECT_EQ(Answer(), "10*Q");         // answer: command text and the closing handshake at once
  EXPECT_EQ(port.flushCount, 1);
  EXPECT_EQ(Answer(), "");
  EXPECT_TRUE(Idle());
  EXPECT_EQ(port.closeCount, 1);
  engine.CloseAtExit();  // the engine holds the port no longer: nothing more is closed
  EXPECT_EQ(port.closeCount, 1);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(EngineTest, SilentUnitTimesOutOnThe51stTickWithThePortClosed) {
  engine.CommandText.Set("I");
  ASSERT_EQ(engine.StartSession(script::kInformation), 0);
  port.TakeWritten();
  for (int tick = 1; tick <= 50; ++tick) {
    ASSERT_EQ(Tick(), "Q") << "tick " << tick;
    ASSERT_TRUE(host.errors.empty()) << "tick " << tick;
  }
  EXPECT_EQ(Tick(), "");  // tick 51
  EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  EXPECT_TRUE(Idle());
  EXPECT_EQ(port.closeCount, 1);
  EXPECT_EQ(host.status, kTimeout);  // the closing "E" did not run
}

TEST_F(EngineTest, NoiseBeforeTheAnswerIsDiscardedOneByteATick) {
  engine.CommandText.Set("05#");
  Start(script::kSendCode);
  port.Arrive("x\r\nA");
  EXPECT_EQ(Tick(), "Q");
  EXPECT_EQ(Tick(), "Q");
  EXPECT_EQ(Tick(), "Q");
  port.Arrive("junk");  // after the "A": thrown away by the flush
  EXPECT_EQ(Tick(), "05#Q");
  EXPECT_TRUE(port.incoming.empty());
  Answer();
  EXPECT_TRUE(Idle());
}

TEST_F(EngineTest, NothingIsReadOrResentWhileTheTransmitQueueIsBusy) {
  engine.SendText.Set("U99" + std::string(1100, 'A') + "99#");
  Start(script::kSendData);
  port.Arrive("A");
  EXPECT_EQ(Tick(), std::string("U99") + std::string(1100, 'A') + "99#Q");
  port.pendingTransmit = 500;
  port.Arrive("A");
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(port.incoming.size(), 1u);
  port.pendingTransmit = 0;
  EXPECT_EQ(Tick(), "");
  EXPECT_TRUE(Idle());
}

TEST_F(EngineTest, HandshakeTimeoutCountsFromTheSecondQ) {
  engine.SendText.Set("U99" + std::string(20, '0') + "99#");
  Start(script::kSendData);
  Answer();
  // "D" set the counter to 30, then the "Q" right after it set it to 50.
  for (int tick = 1; tick <= 50; ++tick) ASSERT_EQ(Tick(), "Q");
  Tick();
  EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  EXPECT_TRUE(Idle());
}

// Information replies of several lengths and shapes, and what the engine makes of them.
struct ReplyCase {
  const char* name;
  std::vector<std::string> chunks;  // arriving on consecutive ticks after the "A"
  bool accepted;
  std::string stored;               // the info buffer afterwards: the reply alone
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class InfoReplyTest : public EngineTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(InfoReplyTest, CollectsOrTimesOut) {
  const ReplyCase& c = GetParam();
  engine.InfoBuffer.Set("previous content that is longer than any reply here");
  engine.CommandText.Set("I");
  Start(script::kInformation);
  EXPECT_EQ(Answer(), "I");
  for (const std::string& chunk : c.chunks) {
    port.Arrive(chunk);
    Tick();
  }
  RunToEnd(30);  // the closing handshake gets no answer: only the reply matters here
  EXPECT_EQ(host.infoReplies, c.accepted ? 1 : 0);
  if (!c.accepted) {
    EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  }
  // Whether the reply was accepted or cut short, its length and terminator agree.
  EXPECT_EQ(engine.InfoBuffer.View(), c.stored);
  EXPECT_EQ(std::string(engine.InfoBuffer.CStr()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, InfoReplyTest,
    ::testing::Values(
        ReplyCase{"SevenIsATimeout", {"1234567"}, false, "1234567"},
        ReplyCase{"EightIsAccepted", {"12345678"}, true, "12345678"},
        ReplyCase{"SpreadOverTicks", {"DATE ", "", "", "1996", "", "/05/12"}, true, "DATE 1996/05/12"},
        ReplyCase{"NulEndsOnlyThatPass", {std::string("ABCD\0EFG", 8), "HIJ"}, true, "ABCDEFGHIJ"},
        ReplyCase{"NulsAloneAreNotActivity", {std::string("\0\0\0", 3)}, false, ""},
        ReplyCase{"NoReplyAtAll", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, InfoReplyEndsAfterElevenQuietTicks) {
  engine.CommandText.Set("I");
  Start(script::kInformation);
  Answer();
  port.Arrive("ABCDEFGHIJ");
  Tick();
  for (int i = 0; i < 10; ++i) {
    Tick();
    ASSERT_EQ(host.infoReplies, 0) << "quiet tick " << i + 1;
  }
  EXPECT_EQ(Tick(), "Q");  // 11th quiet tick: parsed, and the closing handshake begins
  EXPECT_EQ(host.infoReplies, 1);
  Answer();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(host.status, "");  // "E" cleared the line
}

TEST_F(EngineTest, RepliesLongerThanTheBuffersAreNeverStoredPastTheirEnd) {
  engine.CommandText.Set("I");
  Start(script::kInformation);
  Answer();
  port.Arrive(std::string(5000, 'x'));
  RunToEnd(30);
  Answer();
  EXPECT_EQ(host.infoReplies, 1);
  EXPECT_EQ(engine.InfoBuffer.Length(), 3000u);

  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  port.Arrive("ABC" + std::string(1500, 'F'));
  RunToEnd(30);
  EXPECT_EQ(host.signals, 1);
  EXPECT_EQ(host.working, std::string(1100, 'F'));
}

// A device that talks without a pause, at the line's speed (96 bytes a tick).
// Letters and digits only, and never an "A": every byte would be kept, and no
// handshake is answered.
const std::string kTalk = [] {
  std::string talk;
  while (talk.size() < 96) talk += "NOISE0123456789xyz";
  talk.resize(96);
  return talk;
}();

TEST_F(EngineTest, EndlessSignalReplyEndsElevenTicksAfterTheBufferIsFull) {
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  const int ticks = RunToEnd(200, kTalk);
  // 1,103 characters fill the buffer in 12 ticks; 11 more without a stored one end it.
  EXPECT_LE(ticks, 12 + 11);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(host.signals, 1);
  EXPECT_EQ(host.working.size(), 1100u);
  EXPECT_EQ(host.status, "データ受信が終了しました");
}

TEST_F(EngineTest, EndlessInformationReplyEndsAndTheClosingHandshakeTimesOut) {
  engine.CommandText.Set("I");
  Start(script::kInformation);
  Answer();
  const int ticks = RunToEnd(300, kTalk);
  // 32 ticks fill 3,000 bytes, 11 end the reply, 51 the handshake that follows.
  EXPECT_LE(ticks, 32 + 11 + 51);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(host.infoReplies, 1);
  EXPECT_EQ(engine.InfoBuffer.Length(), 3000u);
  EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  // The port is free for the next request.
  EXPECT_EQ(engine.StartSession(script::kSendCode), 0);
}

TEST_F(EngineTest, OnePassReadsNoMoreThanTheLineCarriesInFourTicks) {
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  port.Arrive(std::string(100000, 'F'));
  for (int pass = 1; pass <= 3; ++pass) {
    Tick();
    ASSERT_EQ(port.incoming.size(), 100000u - pass * SessionEngine::kReadPerPass) << "pass " << pass;
  }
  // The buffer filled in those three passes; what is read after it keeps nothing alive.
  for (int quiet = 1; quiet <= 11; ++quiet) {
    ASSERT_TRUE(engine.SessionBusy()) << "quiet tick " << quiet;
    Tick();
  }
  EXPECT_TRUE(Idle());
  EXPECT_EQ(host.signals, 1);
  EXPECT_EQ(host.working, std::string(1100, 'F'));
}

TEST_F(EngineTest, CommandStillQueuedWhenTheScriptEndsIsATimeout) {
  for (std::string_view s : {script::kLearn, script::kParameter}) {
    SCOPED_TRACE(std::string(s));
    host.errors.clear();
    engine.CommandText.Set("L99");
    Start(s);
    host.status = "progress";
    EXPECT_EQ(Answer(), "L99");
    port.pendingTransmit = 3;  // CTS or DSR off: the command never leaves
    RunToEnd(30);
    EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
    EXPECT_EQ(host.status, kTimeout);
    EXPECT_TRUE(Idle());
    port.pendingTransmit = 0;
  }
}

TEST_F(EngineTest, LearnedSignalKeepsLettersAndDigitsWithoutTheFirstThree) {
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  EXPECT_EQ(Answer(), "D199");
  port.Arrive("OK1:0102\r\n");
  Tick();
  port.Arrive("03FEff\r\n");
  Tick();
  // Punctuation alone does not keep the reply going.
  for (int i = 0; i < 10; ++i) {
    port.Arrive("\r\n");
    Tick();
    ASSERT_EQ(host.signals, 0);
  }
  Tick();
  EXPECT_EQ(host.signals, 1);
  EXPECT_EQ(host.working, "010203FEff");  // "OK1" dropped
  EXPECT_EQ(host.status, "データ受信が終了しました");
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(EngineTest, FailedReceptionKeepsTheWorkingSignal) {
  host.working = "FE0102FF";
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  port.Arrive("ABC1234");  // seven kept characters
  RunToEnd(30);
  EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  EXPECT_EQ(host.working, "FE0102FF");
  EXPECT_EQ(host.signals, 0);
}

TEST_F(EngineTest, TenKeptCharactersLeaveASevenCharacterSignal) {
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  port.Arrive("1234567890");
  RunToEnd(30);
  EXPECT_EQ(host.working, "4567890");
}

TEST_F(EngineTest, SecondRequestIsRefusedAndTheFirstSessionSendsItsOwnText) {
  engine.CommandText.Set("10*");
  Start(script::kSendCode);
  EXPECT_EQ(engine.StartSession(script::kSendCode), -1);
  EXPECT_EQ(host.errors, std::vector<std::string>{kBusy});
  EXPECT_EQ(port.opened.size(), 1u);
  port.TakeWritten();
  EXPECT_EQ(Answer(), "10*Q");
}

TEST_F(EngineTest, ARequestRefusedAsBusyLeavesTheRunningSessionsTexts) {
  ASSERT_EQ(engine.StartSession(TSessionRequest{script::kSendCode, "10*", "send", "timer"}), 0);
  port.TakeWritten();
  EXPECT_EQ(engine.StartSession(TSessionRequest{script::kTimerText, "99*", "other", "##999999#"}), -1);
  EXPECT_TRUE(engine.RefuseBusy());
  EXPECT_EQ(host.errors, (std::vector<std::string>{kBusy, kBusy}));
  EXPECT_EQ(engine.CommandText.View(), "10*");
  EXPECT_EQ(engine.SendText.View(), "send");
  EXPECT_EQ(engine.InfoBuffer.View(), "timer");
  EXPECT_EQ(Answer(), "10*Q");
  Answer();
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(engine.RefuseBusy());
  EXPECT_EQ(host.errors.size(), 2u);
}

TEST_F(EngineTest, ATimerTextRequestSendsItsText) {
  ASSERT_EQ(engine.StartSession(TSessionRequest{script::kTimerText, std::nullopt, std::nullopt, "##999999#*0600**02#"}),
            0);
  EXPECT_EQ(port.TakeWritten(), "Q");
  EXPECT_EQ(Answer(), "##999999#*0600**02#Q");
}

TEST_F(EngineTest, PortThatCannotBeOpenedStartsNoSession) {
  host.portIndex = 1;
  port.openResults["COM2"] = -2;
  EXPECT_EQ(engine.StartSession(script::kSendCode), -1);
  EXPECT_EQ(host.errors, std::vector<std::string>{"COM2 open error!"});
  EXPECT_FALSE(engine.SessionBusy());
  EXPECT_FALSE(host.timerEnabled);
  EXPECT_EQ(port.closeCount, 0);
  engine.CloseAtExit();  // the failed open left the engine no port to close
  EXPECT_EQ(port.closeCount, 0);
}

TEST_F(EngineTest, PortItemFourOpensCom5) {
  host.portIndex = 4;
  Start(script::kSendCode);
  EXPECT_EQ(port.opened, std::vector<std::string>{"COM5"});
}

TEST_F(EngineTest, WaitLastsElevenTicksAfterTheAnswer) {
  engine.CommandText.Set("L99");
  Start(script::kLearn);
  host.status = "learning";
  EXPECT_EQ(Answer(), "L99");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Tick(), "");
  EXPECT_TRUE(engine.SessionBusy());
  Tick();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(host.status, "learning");  // "QCW" leaves the progress text
}

TEST_F(EngineTest, TimerTextGoesOutWhole) {
  engine.InfoBuffer.Set("##999999#*0600**02#");
  Start(script::kTimerText);
  EXPECT_EQ(Answer(), "##999999#*0600**02#Q");
  Answer();
  EXPECT_TRUE(Idle());
}

TEST_F(EngineTest, UnknownLettersCannotHangTheProgram) {
  engine.CommandText.Set("I");
  EXPECT_EQ(engine.StartSession("QXCZ"), 0);
  port.TakeWritten();
  EXPECT_EQ(Answer(), "I");
  EXPECT_TRUE(Idle());
  EXPECT_EQ(engine.StartSession("zzz"), 0);
  EXPECT_TRUE(Idle());
}

// A device on the far end of a pseudo-terminal that answers the first "Q"
// and then talks without a pause, as fast as the terminal takes it, until
// told to stop or until it has said `limit` bytes.
class Talker {
 public:
  Talker(int master, std::size_t limit) : master_(master), limit_(limit) {}
  ~Talker() { Stop(); }

  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // It said all it had: whoever listened had to wait for it to stop.
  bool Finished() const { return finished_; }

 private:
  void Run() {
    // Letters and digits, never an "A".
    std::string chunk;
    while (chunk.size() < 4096) chunk += "NOISE0123456789";
    std::size_t said = 0;
    while (!stop_ && said < limit_) {
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 10) != 1) continue;
      const ssize_t n = write(master_, chunk.data(), std::min(chunk.size(), limit_ - said));
      if (n > 0) said += static_cast<std::size_t>(n);
    }
    finished_ = said >= limit_;
  }

  int master_;
  std::size_t limit_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// What the port has handed the engine since the last look, and the most in one pass.
class CountingPort : public SerialPort {
 public:
  explicit CountingPort(SerialPort& port) : port_(port) {}
  std::int16_t OpenPort(const std::string& name) override { return port_.OpenPort(name); }
  int ClosePort(std::int16_t h) override { return port_.ClosePort(h); }
  int WritePort(std::int16_t h, const char* b, int n) override { return port_.WritePort(h, b, n); }
  int ReadPort(std::int16_t h, char* buffer, int count) override {
    const int n = port_.ReadPort(h, buffer, count);
    if (n > 0) taken += n;
    return n;
  }
  int FlushPort(std::int16_t h) override { return port_.FlushPort(h); }
  int PortQueue(std::int16_t h, int selector) override { return port_.PortQueue(h, selector); }
  int taken = 0;

 private:
  SerialPort& port_;
};

class TalkerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.Ok()); }

  // Starts the session, answers its first "Q" and lets the device talk.
  void StartTalking(std::string_view script, std::string_view command) {
    engine.CommandText.Set(command);
    ASSERT_EQ(engine.StartSession(script), 0);
    ASSERT_TRUE(pty.SendToPort("A"));
    ASSERT_TRUE(pty.WaitForPortInput());
    talker.Start();
  }

  // Runs the session by hand, one pass per tick, each with a full pass's
  // worth of bytes waiting; returns the ticks it took.
  int TickToEnd(int limit) {
    int ticks = 0;
    while (engine.SessionBusy() && ticks < limit) {
      if (!WaitForWaiting(SessionEngine::kReadPerPass)) break;
      counting.taken = 0;
      engine.TimerInt();
      mostInOnePass = std::max(mostInOnePass, counting.taken);
      ++ticks;
    }
    return ticks;
  }

  // Whether the device is free again: another port, as another program would,
  // opens it past the flock and the lock file a holder keeps.
  bool DeviceFree() {
    PosixSerialPort other{[this](const std::string&) { return pty.Path(); }, {lockDir.Path().string()}};
    const std::int16_t handle = other.OpenPort("COM1");
    if (handle < 0) return false;
    other.ClosePort(handle);
    return true;
  }

  // Waits (with a generous deadline, against a hang) until the terminal holds
  // `bytes` bytes for the port to read, or the device has stopped.
  bool WaitForWaiting(int bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      int waiting = 0;
      ioctl(pty.Slave(), FIONREAD, &waiting);
      if (waiting >= bytes) return true;
      if (talker.Finished() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
  }

  test::Pty pty;
  test::TempDir lockDir;
  PosixSerialPort serial{[this](const std::string&) { return pty.Path(); }, {lockDir.Path().string()}};
  CountingPort counting{serial};
  FakeHost host;
  SessionEngine engine{counting, host};
  // Far more than any pass may read: only a pass that waits for the device
  // to finish sees the end of it.
  Talker talker{pty.Master(), 16 * 1024 * 1024};
  int mostInOnePass = 0;
};

TEST_F(TalkerTest, EndlessTalkerEndsTheReplyOnceTheBufferIsFull) {
  StartTalking(script::kReceive, command::kReadLearned);
  const int ticks = TickToEnd(200);
  EXPECT_FALSE(talker.Finished()) << "the session waited for the device to stop";
  EXPECT_FALSE(engine.SessionBusy());
  // The answer; 1,103 characters in three passes (a fourth may be partial);
  // 11 passes that store nothing.
  EXPECT_LE(ticks, 1 + 4 + 11);
  EXPECT_EQ(host.signals, 1);
  EXPECT_EQ(host.working.size(), 1100u);
  EXPECT_EQ(host.status, "データ受信が終了しました");
  EXPECT_TRUE(DeviceFree());
}

TEST_F(TalkerTest, FastTalkerCannotHoldOnePass) {
  StartTalking(script::kInformation, command::kInformation);
  const int ticks = TickToEnd(200);
  EXPECT_FALSE(talker.Finished()) << "a pass waited for the device to stop";
  EXPECT_LE(mostInOnePass, SessionEngine::kReadPerPass);
  EXPECT_FALSE(engine.SessionBusy());
  // The answer; 3,000 bytes in eight passes (a ninth may be partial); 11 quiet
  // passes; the closing handshake, never answered, times out on its 51st.
  EXPECT_LE(ticks, 1 + 9 + 11 + 51);
  EXPECT_EQ(host.infoReplies, 1);
  EXPECT_EQ(engine.InfoBuffer.Length(), 3000u);
  EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
}

}  // namespace
}  // namespace zecon
