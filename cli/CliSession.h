// SPDX-License-Identifier: GPL-3.0-or-later
// One exchange with the unit from the command line: the session engine of the
// window with a plain 100 ms loop in place of the window's timer. Not
// responsible for what the texts mean; the subcommands fill and read them.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <string_view>

#include "core/link/SessionEngine.h"

namespace zecon::cli {

// How a session ended.
enum class TSessionEnd { Done, PortFailed, Timeout, Refused, Interrupted };

// Set by the program's SIGINT and SIGTERM handler: the running session ends
// at its next tick with the port closed and given back as it was found.
extern volatile std::sig_atomic_t gInterrupted;

class CliSession : public SessionHost {
 public:
  // `waitTick` returns when the next 100 ms tick is due.
  CliSession(SerialPort& port, int portItemIndex, std::function<void()> waitTick);

  SessionEngine Engine;

  // Runs the script to its end, tick by tick. `Message` is then the last
  // error text the engine gave (CP932), if any.
  TSessionEnd Run(const TSessionRequest& request);
  TSessionEnd Run(std::string_view script) { return Run(TSessionRequest{script, {}, {}, {}}); }
  const std::string& Message() const { return message_; }
  // The signal the last session learned ("R"); empty when none was taken.
  const std::string& ReceivedSignal() const { return signal_; }

  // Called when an information reply is complete.
  std::function<void()> OnInfoReply;

  // A 100 ms tick on the steady clock, from the first call on.
  static std::function<void()> RealTicks();

 private:
  int PortItemIndex() const override { return portItemIndex_; }
  void ErrorOut(const std::string& text) override { message_ = text; }
  void StatusText(const std::string&) override {}
  void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }
  void InfoReplyComplete() override {
    if (OnInfoReply) OnInfoReply();
  }
  void SignalReceived() override { received_ = true; }
  bool AcceptSignal(std::string_view signal) override;
  void PortOpenFailed() override { portFailed_ = true; }

  int portItemIndex_;
  std::function<void()> waitTick_;
  bool timerEnabled_ = false;
  bool portFailed_ = false;
  bool received_ = false;
  bool refusedSignal_ = false;
  std::string message_;
  std::string signal_;
};

}  // namespace zecon::cli
