// SPDX-License-Identifier: GPL-3.0-or-later
// What a listener of zecon-cli serve (the MQTT client, the lircd socket, the
// phone page) asks of the service, and what the service asks of a listener.
// One thread: the service polls every listener's descriptors together with
// the tick of an exchange, and presses from every listener wait in one queue,
// one exchange at a time. A listener never blocks and never talks to the unit.
#pragma once

#include <poll.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zecon::cli::serve {

// A registered button as every listener names it. Texts are UTF-8.
struct TButton {
  std::string Maker;
  std::string Category;  // "TV1", "TV2", "VTR1", "VTR2", "USER"
  int Number = 0;
  std::string Caption;   // the panel's caption, or a USER button's comment; may be empty
  std::string KeyName;   // the key a socket client sends: CATEGORY_NUMBER ("TV2_1", "USER_3")
  // The name Home Assistant and the service's log give it: maker, category,
  // caption and the comment of the entry a press sends.
  std::string Name;
  std::string RegistryMaker;  // the maker as the registry holds it (CP932), which the press looks up
  bool operator==(const TButton&) const = default;
};

// What became of a press, once its exchange has ended (or it was refused).
struct TPressOutcome {
  bool Sent = false;
  std::string Result;  // the window's words, Japanese ("送信しました", the refusal)
  std::string Logged;  // the same in the log's language, as the log line says it
  // Whether the unit answered: true after an exchange that ended well,
  // false after a time-out or a port that did not open; unset when the
  // press never reached the port (a refusal, a stop).
  std::optional<bool> UnitAnswered;
};

// A learning asked for: the unit learns a remote's signal and it is
// registered to the button, as zecon-cli learn --register does. Texts UTF-8.
struct TLearning {
  std::string Maker, Category;
  int Number = 0;
  std::string Comment;
  int WaitSeconds = 0;  // for the remote, between the unit's learning and the read-back
};

// The service as a listener sees it.
class TService {
 public:
  virtual ~TService() = default;
  using TDone = std::function<void(const TPressOutcome&)>;
  // The registry's buttons as last read.
  virtual const std::vector<TButton>& Buttons() const = 0;
  // Queues a press of `button` (the window's press of it: the FirstSend rule,
  // the same bytes). `done` is called once, from the loop, when its exchange
  // has ended. False when the queue is full: refused at once, `done` never
  // called.
  virtual bool QueuePress(const TButton& button, TDone done) = 0;
  // Queues the clock set from the PC (date, then time), as QueuePress.
  virtual bool QueueClock(TDone done) = 0;
  // Queues a learning, as QueuePress; `step` is called as each step begins
  // (the window's words: "信号を学習させて下さい" once the unit waits for the
  // remote), `done` at its end.
  virtual bool QueueLearning(const TLearning& learning, TDone step, TDone done) { return false; }
  // A line of the service's log, in the user's language.
  virtual void Log(const std::string& line) = 0;
  // Ends the service once the exchange under way (if any) has ended; it
  // exits with `status`. (A stand-in service of a test may ignore it.)
  virtual void Stop(int status) {}
};

class TListener {
 public:
  virtual ~TListener() = default;
  // Appends the descriptors to poll now, with the events wanted.
  virtual void AddPollFds(std::vector<pollfd>& fds) = 0;
  // After the poll: serves what is ready among `fds` (those it added, found by
  // descriptor, revents set). Never blocks.
  virtual void Serve(const std::vector<pollfd>& fds) = 0;
  // The registry was read again: Buttons() may have changed.
  virtual void RegistryChanged() = 0;
  // The registry could not be read again: Buttons() stay the last good
  // ones; `why` in the window's words (Result) and the log's (Logged).
  virtual void RegistryUnread(const TPressOutcome& why) {}
  // A press from any listener has ended (the page shows every result).
  virtual void PressEnded(const TButton* button, const TPressOutcome& outcome) {}
  // Milliseconds until Serve must run even without an event (a listener's
  // own time-outs); -1 when none.
  virtual int NextDeadlineMs() const { return -1; }
};

}  // namespace zecon::cli::serve
