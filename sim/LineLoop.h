// SPDX-License-Identifier: GPL-3.0-or-later
// Moves bytes between the pseudo-terminal and the unit the way a 9600-baud line
// would: one byte takes 1/960 s in each direction, so the PC sees replies at
// the real unit's pace. Also tells the unit when the line has gone quiet, and
// drops what the unit says while no program has the port open.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "Pty.h"
#include "Unit.h"

namespace zecon::sim {

struct LineConfig {
  bool pace = true;
  int slowReplyMs = 0;
  // Called after the unit took bytes or a pause, e.g. to save a changed state.
  std::function<void()> afterUnit;
};

class LineLoop {
 public:
  LineLoop(Pty& pty, Unit& unit, LineConfig config);
  // Runs until `stopFd` becomes readable. False when the terminal failed.
  bool Run(int stopFd);

 private:
  using Micros = std::int64_t;
  static Micros Now();
  static Micros LineTime(std::size_t bytes);
  // Marks the line busy with `bytes` more; returns when they are through.
  static Micros Busy(Micros& freeAt, Micros now, std::size_t bytes);

  bool ReadInput(Micros now);
  void Deliver(std::string_view bytes, Micros now);
  void Pause(Micros now);
  void Emit(std::string bytes, Micros now);
  bool WriteOutput(Micros now);
  void WatchPort();
  int PollTimeoutMs(Micros now) const;

  Pty& pty_;
  Unit& unit_;
  LineConfig config_;

  // Input read from the terminal but still "on the line" until arrivesAt_.
  std::string arriving_;
  Micros arrivesAt_ = 0;
  Micros inputFreeAt_ = 0;
  Micros lastInput_ = 0;

  struct Reply {
    std::string bytes;
    Micros notBefore = 0;
  };
  std::deque<Reply> output_;
  Micros outputFreeAt_ = 0;
  bool outputBlocked_ = false;  // the terminal took no more: wait for POLLOUT
};

}  // namespace zecon::sim
