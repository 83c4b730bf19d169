// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-terminal behind which zeku17-sim stands: the PC opens its slave
// side as the unit's serial port, the simulator reads and writes the master.
//
// The simulator keeps a slave descriptor of its own open for as long as it
// runs. A pseudo-terminal keeps its settings, and the exclusive mode
// (TIOCEXCL) the PC sets, for as long as the master is open, and a program that
// is not root cannot open a slave left exclusive, not even the simulator. With
// its own descriptor it can lift that mode and restore raw mode each time the
// PC closes the port, which it learns from an inotify watch on the slave.
// The watch only says when to look: inotify merges identical events in a row,
// so two programs opening the port at the same instant show as one open. Who
// holds the slave is then read from the processes' descriptors in /proc.
#pragma once

#include <sys/types.h>

#include <string>

namespace zecon::sim {

class Pty {
 public:
  Pty() = default;
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty();

  // Opens the master (non-blocking) and readies the slave. False with a message.
  bool Open(std::string& error);
  int Master() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Readable when the watch has news for Update(); -1 without a watch.
  int WatchFd() const { return watch_; }
  // Takes the watch's news. True when the last program that had the port open
  // has closed it since the last look (it may have opened it again already).
  // If nobody has it open now, the terminal has been made ready for the next
  // one and what the PC had not read is discarded, as on a line nobody listens to.
  bool Update();
  // Some program (the PC) has the port open. Always true without a watch.
  bool PortOpen() const { return watch_ < 0 || openers_ > 0; }

 private:
  bool ResetSlave();
  // Descriptors other processes hold on the slave. `complete` is false when
  // some process's descriptors could not be looked at (another user's).
  int OtherHolders(bool& complete) const;

  int master_ = -1;
  int keeper_ = -1;  // the simulator's own slave descriptor
  int watch_ = -1;
  int openers_ = 0;  // descriptors other programs hold on the slave
  dev_t slaveDevice_ = 0;
  std::string slavePath_;
};

// Places a symlink at `path` to `target`, replacing an old symlink there but
// nothing else. False with a message.
bool PlaceLink(const std::string& target, const std::string& path, std::string& error);
// Removes the symlink at `path` if it still points to `target`.
void RemoveLink(const std::string& target, const std::string& path);

}  // namespace zecon::sim
