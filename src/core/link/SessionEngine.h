// SPDX-License-Identifier: GPL-3.0-or-later
// The session engine: one exchange with the unit as a script of one-letter
// operations, run one pass per 100 ms tick against the serial port. It owns the
// wire framing (handshake, time-outs, reply collection), not what the texts mean.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/link/SessionRequest.h"
#include "core/text/FixedText.h"

namespace zecon {

class SerialPort;

// What the engine needs of the form around it.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // Item index of the port choice: the session opens COM1 + index.
  virtual int PortItemIndex() const = 0;
  // The status line: an error with the alert, or a plain text.
  virtual void ErrorOut(const std::string& text) = 0;
  virtual void StatusText(const std::string& text) = 0;
  // Starts or stops the 100 ms tick.
  virtual void SetTimerEnabled(bool enabled) = 0;
  // The info buffer holds a complete information reply.
  virtual void InfoReplyComplete() = 0;
  // A newly learned signal has been taken (AcceptSignal returned true).
  virtual void SignalReceived() = 0;
  // A completed learned signal ("R", its header dropped): the host takes it
  // as its working signal and returns true, or refuses it (saying why) and
  // returns false, its working signal left as it was. The host owns the
  // working signal; the engine only delivers.
  virtual bool AcceptSignal(std::string_view signal) = 0;
  // The port could not be opened; ErrorOut has just said so.
  virtual void PortOpenFailed() {}
};

// How far the running session is, for a progress display. Read from the
// engine's own state; asking changes nothing.
struct SessionProgress {
  enum class Phase {
    Idle,       // no session runs
    Handshake,  // waiting for "A": `done` ticks of `total` have passed
    Sending,    // the send text or the timer text: `done` of its `total` bytes went out
    Receiving,  // a reply ("I", "R"): `done` bytes stored, `total` the most it can hold
    Waiting,    // operation "W": `done` ticks of `total` have passed
  };
  Phase phase = Phase::Idle;
  int done = 0;
  int total = 0;
  // Ticks left before the wait runs out (a time-out while waiting for "A").
  int TicksLeft() const { return total - done; }
  friend bool operator==(const SessionProgress&, const SessionProgress&) = default;
};

class SessionEngine {
 public:
  // Timing, in ticks of the 100 ms timer.
  static constexpr std::int16_t kStartTicks = 10;
  static constexpr std::int16_t kHandshakeTicks = 50;
  static constexpr std::int16_t kAfterAnswerTicks = 10;
  static constexpr std::int16_t kAfterDataTicks = 30;
  static constexpr std::int16_t kAfterReplyTicks = 10;
  // A reply is accepted only with at least this many stored characters.
  static constexpr std::size_t kMinReply = 8;
  // Operation "R" drops this many of the characters it kept.
  static constexpr std::size_t kSignalHeader = 3;
  static constexpr std::size_t kScriptCapacity = 50;
  // The longest learned signal "R" delivers.
  static constexpr std::size_t kSignalCapacity = 1100;
  // Bytes read in one pass at most: what the 9600-baud line carries in four
  // ticks. The rest waits for the next pass, so a device that talks faster
  // than that cannot keep one pass (and the window) busy.
  static constexpr int kReadPerPass = 4 * 96;

  SessionEngine(SerialPort& port, SessionHost& host);

  // 0 when the session started (its first pass has run), -1 when refused:
  // a session already runs (said with BusyMessage, before anything changes)
  // or the port cannot be opened. The request's texts are put in place once
  // it is not refused for being busy.
  int StartSession(const TSessionRequest& request);
  int StartSession(std::string_view script) { return StartSession(TSessionRequest{script, {}, {}, {}}); }
  bool SessionBusy() const { return !script_.Empty(); }
  // The busy refusal, said through the host with BusyMessage when a session
  // runs: StartSession makes it, and a handler that must refuse before it
  // changes anything else asks here first. True when refused.
  bool RefuseBusy();
  // True while the running session has yet to collect a learned signal ("R"),
  // which it then delivers to the host's working signal.
  bool CollectingSignal() const { return script_.View().find('R') != std::string_view::npos; }
  // One pass of the engine.
  void RunSession();
  // What the running session is doing and how far it has got.
  SessionProgress Progress() const;
  // One tick of the timer: lowers the counter and runs a pass.
  void TimerInt();

  // The texts shared with the handlers that issue sessions.
  FixedText<255> CommandText;
  FixedText<1200> SendText;
  FixedText<3000> InfoBuffer;

  // True when the reply collected last in this session was longer than its
  // buffer: the bytes past its end were read and dropped.
  bool ReplyCut() const { return replyCut_; }
  // True once the unit has answered a handshake of this session: what the
  // session wrote after it reached the unit, so a session cut off from then
  // on may have acted there.
  bool UnitAnswered() const { return unitAnswered_; }
  // Called by the host while it handles a reply: the session ends as soon as
  // that handling returns, without the rest of its script, so that a closing
  // "E" does not clear what the host has just put in the status line.
  void EndAfterThisReply() { endAfterReply_ = true; }

  // Ends a session still running at program exit, without a message: no
  // further pass runs, the tick stops and the port is closed.
  void CloseAtExit();

 private:
  bool Handshake();     // operation "q": true to go on in this pass
  bool CollectInfo();   // operation "I"
  bool CollectSignal(); // operation "R"
  // Reads the reply bytes that have arrived into `text` at `index`, keeping
  // those `keep` accepts, and tells whether the reply has ended and how.
  enum class ReplyState { Waiting, TooShort, Complete };
  template <typename Text, typename Keep>
  ReplyState Collect(Text& text, std::size_t& index, Keep keep);
  void Drop();
  void EndWithTimeout();
  // Empties the script, stops the tick and closes the port.
  void EndSession();
  // Reads one byte; false when none came or the pass has read its share.
  bool ReadByte(char& c);
  void Write(std::string_view bytes);
  // Writes the send text or the timer text, which Progress follows out.
  void StartData(std::string_view text);
  // Sets the tick counter, and the length of the wait it starts.
  void SetTicks(std::int16_t ticks);
  // PortQueue(0), kept for Progress as well.
  int ObserveQueue();

  SerialPort& port_;
  SessionHost& host_;
  FixedText<kScriptCapacity> script_;
  std::int16_t tickCounter_ = 0;
  int readsLeft_ = 0;  // in this pass
  std::int16_t portHandle_ = -1;
  std::size_t infoIndex_ = 0;
  std::size_t receivedIndex_ = 0;
  bool replyCut_ = false;
  bool unitAnswered_ = false;
  bool endAfterReply_ = false;
  // For Progress only: the ticks the current wait lasts, the length of the
  // send or timer text written in this session, the bytes written since it
  // began (it included), and the transmit queue as last seen (raised by what
  // was written since).
  int tickSpan_ = 0;
  int dataLength_ = 0;
  int writtenSinceData_ = 0;
  int queueSeen_ = 0;
  // "R" collects here first, so that a failed reception leaves the working
  // signal as it was.
  FixedText<kSignalCapacity + kSignalHeader> incoming_;
};

// Status-line texts of the engine.
const std::string& BusyMessage();     // "送信処理中は次の送信が出来ません"
const std::string& TimeoutMessage();  // "RS232C通信でタイムアウトが発生しました"

}  // namespace zecon
