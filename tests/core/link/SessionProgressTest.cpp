// SPDX-License-Identifier: GPL-3.0-or-later
// What SessionEngine::Progress reports through each kind of session against a
// fake port: the handshake's ticks, the send text leaving the transmit queue,
// the reply coming in, the wait of "W", and idle once the session has ended.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/link/Commands.h"
#include "core/link/SessionEngine.h"
#include "support/FakeSerialPort.h"

namespace zecon {

std::ostream& operator<<(std::ostream& os, const SessionProgress& p) {
  static const char* const kPhases[] = {"Idle", "Handshake", "Sending", "Receiving", "Waiting"};
  return os << kPhases[static_cast<int>(p.phase)] << " " << p.done << "/" << p.total;
}

namespace {

using Phase = SessionProgress::Phase;

struct QuietHost : SessionHost {
  bool timerEnabled = false;
  int errors = 0;
  int PortItemIndex() const override { return 0; }
  void ErrorOut(const std::string&) override { ++errors; }
  void StatusText(const std::string&) override {}
  void SetTimerEnabled(bool enabled) override { timerEnabled = enabled; }
  void InfoReplyComplete() override {}
  void SignalReceived() override {}
  bool AcceptSignal(std::string_view) override { return true; }
};

constexpr int kHandshake = SessionEngine::kHandshakeTicks + 1;  // ticks until "A" is given up
constexpr int kWait = SessionEngine::kAfterAnswerTicks + 1;     // ticks of "W" after the "A"
constexpr int kInfoRoom = static_cast<int>(decltype(SessionEngine::InfoBuffer)::kCapacity);
constexpr int kSignalRoom =
    static_cast<int>(SessionEngine::kSignalCapacity + SessionEngine::kSignalHeader);

SessionProgress Idle() { return {}; }
SessionProgress Handshake(int ticksPassed) { return {Phase::Handshake, ticksPassed, kHandshake}; }
SessionProgress Sending(int sent, int length) { return {Phase::Sending, sent, length}; }
SessionProgress Receiving(int stored, int room) { return {Phase::Receiving, stored, room}; }
SessionProgress Waiting(int ticksPassed) { return {Phase::Waiting, ticksPassed, kWait}; }

// One step of a session: bytes arrive and the transmit queue is set, then
// `ticks` ticks run; then Progress must say `expect`.
struct Step {
  std::string arrive{};
  int queue = -1;  // PortQueue(0) from now on; -1 leaves it
  int ticks = 1;
  SessionProgress expect;
};

struct ProgressCase {
  const char* name;
  std::string_view script;
  std::size_t textLength;  // of the command, send or timer text the script writes
  SessionProgress afterStart;
  std::vector<Step> steps;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class SessionProgressTest : public ::testing::TestWithParam<ProgressCase> {
 protected:
  SessionProgressTest() : engine(port, host) {}
  test::FakeSerialPort port;
  QuietHost host;
  SessionEngine engine;
};

TEST_P(SessionProgressTest, FollowsTheSession) {
  const ProgressCase& c = GetParam();
  const std::string text(c.textLength, '5');
  engine.CommandText.Set(text.substr(0, 8));
  engine.SendText.Set(text);
  engine.InfoBuffer.Set(text);
  EXPECT_EQ(engine.Progress(), Idle());
  ASSERT_EQ(engine.StartSession(c.script), 0);
  EXPECT_EQ(engine.Progress(), c.afterStart);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    port.Arrive(step.arrive);
    if (step.queue >= 0) port.pendingTransmit = step.queue;
    for (int t = 0; t < step.ticks && host.timerEnabled; ++t) engine.TimerInt();
    EXPECT_EQ(engine.Progress(), step.expect) << "after step " << i + 1;
  }
  EXPECT_FALSE(engine.SessionBusy());
  EXPECT_EQ(engine.Progress(), Idle());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SessionProgressTest,
    ::testing::Values(
        ProgressCase{"CodeCountsTheHandshakeTicks", script::kSendCode, 3, Handshake(0),
                     {{.expect = Handshake(1)},
                      {.ticks = 9, .expect = Handshake(10)},
                      // The "A": the command goes out and the closing handshake starts afresh.
                      {.arrive = "A", .expect = Handshake(0)},
                      {.arrive = "A", .expect = Idle()}}},
        ProgressCase{"SilentUnitRunsOutTheHandshake", script::kSendCode, 3, Handshake(0),
                     {{.ticks = kHandshake - 1, .expect = Handshake(kHandshake - 1)},
                      {.expect = Idle()}}},
        // The send text of 1,200 bytes and the "Q" written after it leave the
        // queue; until the engine has looked at it, none counts as sent.
        ProgressCase{"SendTextFollowsTheTransmitQueue", script::kSendData, 1200, Handshake(0),
                     {{.arrive = "A", .expect = Sending(0, 1200)},
                      {.queue = 1201 - 96, .expect = Sending(96, 1200)},
                      {.queue = 500, .ticks = 5, .expect = Sending(701, 1200)},
                      {.queue = 1, .expect = Handshake(7)},
                      {.queue = 0, .expect = Handshake(8)},
                      {.arrive = "A", .expect = Idle()}}},
        ProgressCase{"TimerTextFollowsTheTransmitQueue", script::kTimerText, 300, Handshake(0),
                     {{.arrive = "A", .expect = Sending(0, 300)},
                      {.queue = 201, .expect = Sending(100, 300)},
                      {.queue = 0, .expect = Handshake(2)},
                      {.arrive = "A", .expect = Idle()}}},
        // Held back by flow control, none of the text has gone out.
        ProgressCase{"HeldBackSendCountsNoBytes", script::kTransfer, 50, Handshake(0),
                     {{.arrive = "A", .expect = Sending(0, 50)},
                      {.queue = 51, .ticks = 3, .expect = Sending(0, 50)},
                      {.queue = 0, .ticks = kHandshake, .expect = Idle()}}},
        ProgressCase{"InfoReplyCountsStoredBytes", script::kInformation, 1, Handshake(0),
                     {{.arrive = "A", .expect = Receiving(0, kInfoRoom)},
                      {.arrive = "ZEKU-17\r\n", .expect = Receiving(9, kInfoRoom)},
                      {.arrive = std::string("DATE\0", 5), .expect = Receiving(13, kInfoRoom)},
                      {.ticks = 4, .expect = Receiving(13, kInfoRoom)},
                      // Eleven quiet ticks end the reply; the closing handshake follows.
                      {.ticks = 7, .expect = Handshake(0)},
                      {.arrive = "A", .expect = Idle()}}},
        ProgressCase{"LearnedSignalCountsKeptCharacters", script::kReceive, 4, Handshake(0),
                     {{.arrive = "A", .expect = Receiving(0, kSignalRoom)},
                      {.arrive = "D19,0102\r\n", .expect = Receiving(7, kSignalRoom)},
                      {.arrive = "0304FF", .expect = Receiving(13, kSignalRoom)},
                      {.ticks = 11, .expect = Idle()}}},
        ProgressCase{"WaitCountsItsTicks", script::kParameter, 4, Handshake(0),
                     {{.arrive = "A", .expect = Waiting(0)},
                      {.expect = Waiting(1)},
                      {.ticks = kWait - 2, .expect = Waiting(kWait - 1)},
                      {.expect = Idle()}}},
        ProgressCase{"ShortReplyIsIdleAfterItsTimeout", script::kReceive, 4, Handshake(0),
                     {{.arrive = "A", .expect = Receiving(0, kSignalRoom)},
                      {.arrive = "D1901", .expect = Receiving(5, kSignalRoom)},
                      {.ticks = 11, .expect = Idle()}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionProgress, TicksLeftCountDownToTheTimeout) {
  EXPECT_EQ(Handshake(0).TicksLeft(), 51);
  EXPECT_EQ(Handshake(50).TicksLeft(), 1);
  EXPECT_EQ(Waiting(0).TicksLeft(), 11);
}

TEST(SessionProgress, RefusedStartStaysIdle) {
  test::FakeSerialPort port;
  QuietHost host;
  SessionEngine engine(port, host);
  port.openResults["COM1"] = -1;
  EXPECT_EQ(engine.StartSession(script::kSendCode), -1);
  EXPECT_EQ(engine.Progress(), Idle());
}

}  // namespace
}  // namespace zecon
