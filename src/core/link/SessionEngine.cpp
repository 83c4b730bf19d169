// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/SessionEngine.h"

#include <algorithm>

#include "core/link/Commands.h"
#include "core/link/SerialPort.h"
#include "core/link/ComPort.h"
#include "core/text/Cp932.h"

namespace zecon {

const std::string& BusyMessage() {
  static const std::string text = Sjis("送信処理中は次の送信が出来ません");
  return text;
}

const std::string& TimeoutMessage() {
  static const std::string text = Sjis("RS232C通信でタイムアウトが発生しました");
  return text;
}

namespace {

const std::string& ReceivedMessage() {
  static const std::string text = Sjis("データ受信が終了しました");
  return text;
}

// Letters and digits of ASCII: what the unit's signal texts are made of.
bool IsAsciiAlphaNumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

SessionEngine::SessionEngine(SerialPort& port, SessionHost& host) : port_(port), host_(host) {}

bool SessionEngine::RefuseBusy() {
  if (!SessionBusy()) return false;
  host_.ErrorOut(BusyMessage());
  return true;
}

int SessionEngine::StartSession(const TSessionRequest& request) {
  if (RefuseBusy()) return -1;
  if (request.CommandText) CommandText.Set(*request.CommandText);
  if (request.SendText) SendText.Set(*request.SendText);
  if (request.TimerText) InfoBuffer.Set(*request.TimerText);
  const std::string name = ComPortName(host_.PortItemIndex());
  portHandle_ = port_.OpenPort(name);
  if (portHandle_ < 0) {
    host_.ErrorOut(name + " open error!");
    host_.PortOpenFailed();
    return -1;
  }
  script_.Set(request.Script);
  infoIndex_ = 0;
  receivedIndex_ = 0;
  replyCut_ = false;
  unitAnswered_ = false;
  endAfterReply_ = false;
  dataLength_ = 0;
  writtenSinceData_ = 0;
  queueSeen_ = 0;
  SetTicks(kStartTicks);
  host_.SetTimerEnabled(true);
  RunSession();
  return 0;
}

void SessionEngine::TimerInt() {
  // The counter never needs to go far below zero: every waiting operation ends
  // the step once it is negative. Holding it there keeps it from wrapping.
  if (tickCounter_ > -1000) --tickCounter_;
  RunSession();
}

void SessionEngine::Drop() { script_.Set(script_.View().substr(1)); }

void SessionEngine::EndWithTimeout() {
  host_.ErrorOut(TimeoutMessage());
  EndSession();
}

void SessionEngine::EndSession() {
  script_.Clear();
  host_.SetTimerEnabled(false);
  if (portHandle_ >= 0) {
    port_.ClosePort(portHandle_);
    portHandle_ = -1;
  }
}

bool SessionEngine::ReadByte(char& c) {
  if (readsLeft_ <= 0 || port_.ReadPort(portHandle_, &c, 1) != 1) return false;
  --readsLeft_;
  return true;
}

void SessionEngine::Write(std::string_view bytes) {
  port_.WritePort(portHandle_, bytes.data(), static_cast<int>(bytes.size()));
  const int count = static_cast<int>(bytes.size());
  queueSeen_ += count;
  if (dataLength_ > 0) writtenSinceData_ += count;
}

void SessionEngine::SetTicks(std::int16_t ticks) {
  tickCounter_ = ticks;
  // The wait runs out on the tick that takes the counter below 0.
  tickSpan_ = ticks + 1;
}

int SessionEngine::ObserveQueue() {
  const int queued = port_.PortQueue(portHandle_, 0);
  queueSeen_ = std::max(queued, 0);
  return queued;
}

void SessionEngine::StartData(std::string_view text) {
  dataLength_ = static_cast<int>(text.size());
  writtenSinceData_ = 0;
  Write(text);
}

SessionProgress SessionEngine::Progress() const {
  using Phase = SessionProgress::Phase;
  if (script_.Empty()) return {};
  auto ticks = [this](Phase phase) {
    const int left = std::clamp(tickCounter_ + 1, 0, tickSpan_);
    return SessionProgress{phase, tickSpan_ - left, tickSpan_};
  };
  switch (script_.View().front()) {
    case 'q':
      if (dataLength_ > 0) {
        // The queue is first in, first out: what was written after the text
        // is at its end, and the text's unsent bytes are just before that.
        const int after = writtenSinceData_ - dataLength_;
        const int unsent = std::clamp(queueSeen_ - after, 0, dataLength_);
        if (unsent > 0) return {Phase::Sending, dataLength_ - unsent, dataLength_};
      }
      return ticks(Phase::Handshake);
    case 'W':
      return ticks(Phase::Waiting);
    case 'I':
      return {Phase::Receiving, static_cast<int>(infoIndex_), static_cast<int>(InfoBuffer.kCapacity)};
    case 'R':
      return {Phase::Receiving, static_cast<int>(receivedIndex_), static_cast<int>(incoming_.kCapacity)};
    default:
      // "Q", "C", "D", "T" and "E" never stay first between passes.
      return ticks(Phase::Handshake);
  }
}

void SessionEngine::RunSession() {
  readsLeft_ = kReadPerPass;
  for (;;) {
    if (script_.Empty()) {
      // Output held back (CTS or DSR off) would be thrown away by the close:
      // the unit never got it, so the session failed.
      if (portHandle_ >= 0 && ObserveQueue() > 0) host_.ErrorOut(TimeoutMessage());
      EndSession();
      return;
    }
    bool goOn = true;
    switch (script_.View().front()) {
      case 'Q': {
        const char ready = command::kReady;
        Write({&ready, 1});
        script_.Put(0, 'q');
        SetTicks(kHandshakeTicks);
        goOn = false;
        break;
      }
      case 'q':
        goOn = Handshake();
        break;
      case 'C':
        Write(CommandText.View());
        Drop();
        break;
      case 'D':
        StartData(SendText.View());
        Drop();
        SetTicks(kAfterDataTicks);
        break;
      case 'T':
        StartData(InfoBuffer.View());
        Drop();
        SetTicks(kAfterDataTicks);
        break;
      case 'E':
        host_.StatusText({});
        Drop();
        break;
      case 'W':
        if (tickCounter_ < 0) Drop();
        else goOn = false;
        break;
      case 'I':
        goOn = CollectInfo();
        break;
      case 'R':
        goOn = CollectSignal();
        break;
      default:
        // No script holds another letter; skipping it keeps a stray one from
        // stalling the session.
        Drop();
        break;
    }
    if (!goOn) return;
  }
}

bool SessionEngine::Handshake() {
  if (tickCounter_ < 0) {
    EndWithTimeout();
    return true;
  }
  if (ObserveQueue() > 0) return false;
  char c = 0;
  if (ReadByte(c) && c == command::kAnswer) {
    unitAnswered_ = true;
    port_.FlushPort(portHandle_);
    queueSeen_ = 0;
    Drop();
    SetTicks(kAfterAnswerTicks);
    return true;
  }
  const char ready = command::kReady;
  Write({&ready, 1});
  return false;
}

template <typename Text, typename Keep>
SessionEngine::ReplyState SessionEngine::Collect(Text& text, std::size_t& index, Keep keep) {
  // The text holds the reply alone, and exactly what of it was stored.
  text.Terminate(index);
  bool stored = false;
  char c = 0;
  while (ReadByte(c) && c != '\0') {
    // Past the buffer's end the bytes are still read, so that they do not
    // pile up, but dropped: they do not keep the reply alive, or a device
    // that never pauses would hold the port for ever. The host is told that
    // the reply was cut.
    if (!keep(c)) continue;
    if (text.Put(index, c)) {
      ++index;
      stored = true;
    } else {
      replyCut_ = true;
    }
  }
  if (stored) SetTicks(kAfterReplyTicks);
  if (tickCounter_ >= 0) return ReplyState::Waiting;
  if (index < kMinReply) {
    EndWithTimeout();
    return ReplyState::TooShort;
  }
  return ReplyState::Complete;
}

bool SessionEngine::CollectInfo() {
  ReplyState state = Collect(InfoBuffer, infoIndex_, [](char) { return true; });
  if (state == ReplyState::Waiting) return false;
  if (state == ReplyState::Complete) {
    host_.InfoReplyComplete();
    if (endAfterReply_) {
      EndSession();
    } else {
      Drop();
    }
  }
  return true;
}

bool SessionEngine::CollectSignal() {
  ReplyState state = Collect(incoming_, receivedIndex_, IsAsciiAlphaNumeric);
  if (state == ReplyState::Waiting) return false;
  if (state == ReplyState::Complete) {
    std::string_view signal = incoming_.View().substr(kSignalHeader);
    if (host_.AcceptSignal(signal)) {
      host_.StatusText(ReceivedMessage());
      host_.SignalReceived();
    }
    Drop();
  }
  return true;
}

void SessionEngine::CloseAtExit() { EndSession(); }

}  // namespace zecon
