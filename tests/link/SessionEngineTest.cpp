// The session engine against a fake port, one tick at a time: which bytes go
// out on which tick, when replies are accepted, and when the port is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/Commands.h"
#include "link/SessionEngine.h"
#include "support/FakeSerialPort.h"
#include "text/Cp932.h"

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
  // Ticks until the session ends (or the limit); returns the ticks used.
  int RunToEnd(int limit = 200) {
    int n = 0;
    while (engine.SessionBusy() && n < limit) {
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
  EXPECT_EQ(engine.PortHandle(), -1);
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
  std::string stored;               // info buffer when accepted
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
  if (c.accepted) {
    EXPECT_EQ(engine.InfoBuffer.View(), c.stored);
  } else {
    EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, InfoReplyTest,
    ::testing::Values(
        ReplyCase{"SevenIsATimeout", {"1234567"}, false, ""},
        ReplyCase{"EightIsAccepted", {"12345678"}, true, "12345678"},
        ReplyCase{"SpreadOverTicks", {"DATE ", "", "", "1996", "", "/05/12"}, true, "DATE 1996/05/12"},
        ReplyCase{"NulEndsOnlyThatPass", {std::string("ABCD\0EFG", 8), "HIJ"}, true, "ABCDEFGHIJ"},
        ReplyCase{"NulsAloneAreNotActivity", {std::string("\0\0\0", 3)}, false, ""}),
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
  EXPECT_EQ(engine.ReceivedData.View(), std::string(1100, 'F'));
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
  EXPECT_EQ(engine.ReceivedData.View(), "010203FEff");  // "OK1" dropped
  EXPECT_EQ(host.status, "データ受信が終了しました");
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(EngineTest, FailedReceptionKeepsTheWorkingSignal) {
  engine.ReceivedData.Set("FE0102FF");
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  port.Arrive("ABC1234");  // seven kept characters
  RunToEnd(30);
  EXPECT_EQ(host.errors, std::vector<std::string>{kTimeout});
  EXPECT_EQ(engine.ReceivedData.View(), "FE0102FF");
  EXPECT_EQ(host.signals, 0);
}

TEST_F(EngineTest, TenKeptCharactersLeaveASevenCharacterSignal) {
  engine.CommandText.Set("D199");
  Start(script::kReceive);
  Answer();
  port.Arrive("1234567890");
  RunToEnd(30);
  EXPECT_EQ(engine.ReceivedData.View(), "4567890");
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

TEST_F(EngineTest, PortThatCannotBeOpenedStartsNoSession) {
  host.portIndex = 1;
  port.openResults["COM2"] = -2;
  EXPECT_EQ(engine.StartSession(script::kSendCode), -1);
  EXPECT_EQ(host.errors, std::vector<std::string>{"COM2 open error!"});
  EXPECT_FALSE(engine.SessionBusy());
  EXPECT_FALSE(host.timerEnabled);
  EXPECT_EQ(port.closeCount, 0);
  EXPECT_LT(engine.PortHandle(), 0);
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

}  // namespace
}  // namespace zecon
