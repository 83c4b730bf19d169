// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineLoop.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

namespace zecon::sim {
namespace {

constexpr std::int64_t kBytesPerSecond = 960;  // 9600 baud, 8N1: ten bit times a byte
// Bytes taken or given per step when pacing: fine enough that a reply starts
// within a few milliseconds of the command's last byte.
constexpr std::size_t kPacedChunk = 8;
constexpr std::size_t kUnpacedChunk = 4096;
// A command without a closing form ends when the line is this long quiet. The
// PC writes each text in one go, so any gap this long means it has finished.
constexpr std::int64_t kPauseMicros = 50'000;

}  // namespace

LineLoop::LineLoop(Pty& pty, Unit& unit, LineConfig config)
    : pty_(pty), unit_(unit), config_(std::move(config)) {}

LineLoop::Micros LineLoop::Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<Micros>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

LineLoop::Micros LineLoop::LineTime(std::size_t bytes) {
  return static_cast<Micros>(bytes) * 1'000'000 / kBytesPerSecond;
}

LineLoop::Micros LineLoop::Busy(Micros& freeAt, Micros now, std::size_t bytes) {
  // Bytes that follow the previous ones within a chunk's time went out back to
  // back: count from where the line became free, so that the loop's own delays
  // do not slow the line down. (Bytes move only once the line is free, so
  // freeAt <= now.)
  Micros start = now - freeAt < LineTime(kPacedChunk) ? freeAt : now;
  freeAt = start + LineTime(bytes);
  return freeAt;
}

void LineLoop::Deliver(std::string_view bytes, Micros now) {
  lastInput_ = now;
  Emit(unit_.Receive(bytes), now);
  if (config_.afterUnit) config_.afterUnit();
}

void LineLoop::Pause(Micros now) {
  Emit(unit_.Pause(), now);
  if (config_.afterUnit) config_.afterUnit();
}

void LineLoop::WatchPort() {
  if (pty_.Update()) {
    output_.clear();
    outputBlocked_ = false;
    unit_.Hangup();
  }
}

void LineLoop::Emit(std::string bytes, Micros now) {
  if (bytes.empty()) return;
  // The PC may have opened the port just before it wrote; its open is reported
  // before its bytes are read, so take the news first.
  WatchPort();
  if (!pty_.PortOpen()) return;
  output_.push_back({std::move(bytes), now + static_cast<Micros>(config_.slowReplyMs) * 1000});
}

bool LineLoop::ReadInput(Micros now) {
  char buffer[kUnpacedChunk];
  while (arriving_.empty()) {
    ssize_t n = read(pty_.Master(), buffer, config_.pace ? kPacedChunk : sizeof buffer);
    if (n > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(n));
      if (!config_.pace) {
        Deliver(bytes, now);
        continue;
      }
      arriving_ = bytes;
      arrivesAt_ = Busy(inputFreeAt_, now, bytes.size());
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // The simulator holds the slave open itself, so the terminal does not hang up.
    std::cerr << "zeku17-sim: reading the terminal failed: "
              << (n == 0 ? "end of file" : std::strerror(errno)) << "\n";
    return false;
  }
  return true;
}

bool LineLoop::WriteOutput(Micros now) {
  while (!output_.empty() && !outputBlocked_) {
    Reply& front = output_.front();
    if (now < front.notBefore || now < outputFreeAt_) return true;
    std::size_t want = config_.pace ? std::min(front.bytes.size(), kPacedChunk) : front.bytes.size();
    ssize_t n = write(pty_.Master(), front.bytes.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        outputBlocked_ = true;
        return true;
      }
      std::cerr << "zeku17-sim: writing the terminal failed: " << std::strerror(errno) << "\n";
      return false;
    }
    front.bytes.erase(0, static_cast<std::size_t>(n));
    if (front.bytes.empty()) output_.pop_front();
    if (config_.pace) {
      Busy(outputFreeAt_, now, static_cast<std::size_t>(n));
      return true;
    }
  }
  return true;
}

int LineLoop::PollTimeoutMs(Micros now) const {
  Micros wake = -1;
  auto consider = [&](Micros at) {
    if (wake < 0 || at < wake) wake = at;
  };
  if (!arriving_.empty()) consider(arrivesAt_);
  if (arriving_.empty() && unit_.Pending()) consider(lastInput_ + kPauseMicros);
  if (!output_.empty() && !outputBlocked_) consider(std::max(output_.front().notBefore, outputFreeAt_));
  if (wake < 0) return -1;
  if (wake <= now) return 0;
  return static_cast<int>((wake - now + 999) / 1000);
}

bool LineLoop::Run(int stopFd) {
  for (;;) {
    Micros now = Now();
    if (!arriving_.empty() && now >= arrivesAt_) {
      std::string bytes;
      bytes.swap(arriving_);
      Deliver(bytes, arrivesAt_);
    }
    if (arriving_.empty() && unit_.Pending() && now >= lastInput_ + kPauseMicros) Pause(now);
    if (!WriteOutput(now)) return false;

    pollfd fds[3] = {{stopFd, POLLIN, 0},
                     {pty_.Master(), static_cast<short>((arriving_.empty() ? POLLIN : 0) |
                                                        (outputBlocked_ ? POLLOUT : 0)),
                      0},
                     {pty_.WatchFd(), POLLIN, 0}};
    int ready = poll(fds, pty_.WatchFd() >= 0 ? 3 : 2, PollTimeoutMs(Now()));
    if (ready < 0 && errno != EINTR) return false;
    if (fds[0].revents != 0) return true;
    if (ready <= 0) continue;
    now = Now();
    if (fds[2].revents & POLLIN) WatchPort();
    if (fds[1].revents & POLLOUT) outputBlocked_ = false;
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadInput(now)) return false;
  }
}

}  // namespace zecon::sim
