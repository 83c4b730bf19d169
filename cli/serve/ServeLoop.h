// SPDX-License-Identifier: GPL-3.0-or-later
// The service of zecon-cli serve: one poll over every listener's descriptors
// and the registry's folder, the queue of presses from every listener, served
// one exchange at a time through zecon-cli's sessions, and during an exchange
// the 100 ms tick with the listeners still served. The port is opened only
// for an exchange, so that the window and zecon-cli can use the unit in
// between; idle, the service sleeps in that one poll.
#pragma once

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Messages.h"
#include "serve/Listener.h"

namespace zecon::cli {
class TCliContext;
}

namespace zecon::cli::serve {

// The buttons of the registry's lines that a press of the panel reaches, as
// every listener names them (FirstSend: `dataFirst`). A maker that is not
// CP932 (a file of another program) has no name to show and no name
// `learn --register` would give: its buttons are left out, their ids in
// `skipped` when given.
std::vector<TButton> ButtonsOf(const std::vector<std::string>& lines, bool dataFirst,
                               std::vector<std::string>* skipped = nullptr);

// SIGINT and SIGTERM are held back while the service runs and let through
// only inside its waits, so that a stop that comes just before a wait ends
// that wait at once instead of being noticed at the next keep-alive.
class HeldStopSignals {
 public:
  HeldStopSignals();
  ~HeldStopSignals();
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;
  // The mask of a wait: the stops let through.
  const sigset_t* WhileWaiting() const { return &during_; }

 private:
  sigset_t before_;
  sigset_t during_;
};

class ServeLoop : public TService {
 public:
  // Presses waiting for their exchange; one more is refused.
  static constexpr std::size_t kQueueLimit = 100;
  // Refusals are told on the log at most once in this while: the first at
  // once, those after it in one line with their count, so that a flood of
  // presses does not become a flood of lines.
  static constexpr std::chrono::seconds kRefusalLineGap{1};
  // A port another program holds is tried again this often, a second apart;
  // the presses waiting behind are then told at once that it is held.
  static constexpr int kPortRetries = 3;

  ServeLoop(TCliContext& context, bool dataFirst);
  ~ServeLoop() override;
  ServeLoop(const ServeLoop&) = delete;
  ServeLoop& operator=(const ServeLoop&) = delete;

  // The stops are held from here on; a listener's own waits (its start, its
  // stop) let them through with this mask.
  const sigset_t* WaitMask() const { return held_.WhileWaiting(); }

  // Listeners are served in the order added; each outlives the loop's Run.
  void Add(TListener& listener) { listeners_.push_back(&listener); }
  // The registry's lines as first read; then the file is followed: its
  // folder is watched, as a save replaces the file by another of the name
  // (a rename, a link made there, a copy), and so is each symbolic link on
  // the way and the folder it leads to, and the file itself (a write
  // through another of its hard links).
  void Follow(const std::string& path, const std::vector<std::string>& lines);

  // Serves until SIGINT or SIGTERM.
  void Run();

  // The 100 ms tick of an exchange, with every listener served while it waits.
  std::function<void()> Ticks();

  // TService
  const std::vector<TButton>& Buttons() const override { return buttons_; }
  bool QueuePress(const TButton& button, TDone done) override;
  bool QueueClock(TDone done) override;
  bool QueueLearning(const TLearning& learning, TDone step, TDone done) override;
  void Log(const std::string& line) override;
  void Stop(int status) override { stopStatus_ = status; }

  // The status the service ends with: kExitDone unless a listener stopped it.
  int Status() const { return stopStatus_.value_or(0); }

 private:
  struct TQueued {
    std::optional<TButton> Button;  // none: the clock, or a learning
    TDone Done;
    std::optional<TLearning> Learning;
    TDone Step;
  };
  // A press refused for a full queue: on the log (collapsed); false.
  bool RefuseFull();
  // The refusals not told yet, in one line, once their second is over (or
  // whenever `now`, at the end).
  void TellRefusals(bool now);
  // Polls every listener and the registry's folder for up to `ms` (-1: until
  // an event or a listener's deadline), then lets each listener serve.
  void PollOnce(int ms);
  void ReadRegistryEvents();
  // Watches the registry's way as it is now (the links may have changed).
  void WatchRegistry();
  void Refresh();
  // The buttons of `lines`, with a line on the log for those left out.
  std::vector<TButton> ButtonsNoted(const std::vector<std::string>& lines);
  void RunFront();
  // A learning's steps; what became of it.
  TPressOutcome RunLearning(const TQueued& learning);
  // Serves the listeners for `seconds` (less after a stop).
  void Wait(int seconds);
  bool StillRegistered(const TButton& button) const;
  // Tells the log, the press's listener and every listener how it ended.
  void End(const TQueued& press, const TPressOutcome& ended);
  // The press's name on the log.
  std::string Label(const TQueued& press) const;

  TCliContext& r_;
  bool dataFirst_;
  Language logLanguage_;
  HeldStopSignals held_;
  std::vector<TListener*> listeners_;
  std::vector<TButton> buttons_;
  std::deque<TQueued> queue_;
  int inotify_ = -1;
  std::string registryPath_;
  // Each watch and the names in its folder that lead to the registry; none:
  // the watch of the file itself, where every write counts.
  std::map<int, std::vector<std::string>> watches_;
  bool registryChanged_ = false;
  std::vector<pollfd> fds_;
  std::optional<int> stopStatus_;
  std::chrono::steady_clock::time_point nextRefusalLine_{};
  std::size_t refusalsUntold_ = 0;
};

}  // namespace zecon::cli::serve
