// SPDX-License-Identifier: GPL-3.0-or-later
// Wire timing against the simulated unit at 9600 baud: the ticks and seconds a
// session takes beside the least that the protocol and the line allow.
//
// The least: one tick for each handshake answer, the reply's or send text's
// bytes at 960 bytes per second in 100 ms ticks, and the 11 quiet ticks that
// end a reply. Target: within one tick of it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "core/link/Commands.h"
#include "core/link/PosixSerialPort.h"
#include "core/link/SessionEngine.h"
#include "SimSession.h"
#include "support/SimProcess.h"

namespace {

using namespace zecon;

using bench::Host;
using bench::LineTicks;
using bench::Result;
using bench::Run;

void Print(const char* what, Result r, int least, std::size_t bytes, const std::string& error) {
  std::printf("%-34s %3d ticks %6.2f s | least %3d ticks %6.2f s (%zu bytes at 960/s) | %s%s\n",
              what, r.ticks, r.seconds, least, least * 0.1, bytes,
              r.ticks <= least + 1 ? "within one tick" : "SLOWER than one tick over",
              error.empty() ? "" : " [error]");
}

}  // namespace

int main() {
  zecon::test::SimProcess sim;
  if (!sim.Running()) {
    std::fprintf(stderr, "%s\n", sim.Error().c_str());
    return 1;
  }
  std::string path = sim.TerminalPath();
  PosixSerialPort port([path](const std::string&) { return path; });
  Host host;
  SessionEngine engine(port, host);

  // Fill the unit's schedule with 60 entries so that the information reply is full.
  engine.InfoBuffer.Set(bench::FullSchedule());
  Run(engine, host, script::kTimerText);

  engine.CommandText.Set(command::kInformation);
  host.error.clear();
  Result info = Run(engine, host, script::kInformation);
  std::size_t replyBytes = engine.InfoBuffer.Length();
  Print("QCIQE, information reply", info, 1 + LineTicks(replyBytes) + 11 + 1, replyBytes, host.error);

  // The longest send text the buffer holds.
  std::string send = "U99" + std::string(engine.SendText.kCapacity - 6, '5') + "99#";
  engine.SendText.Set(send);
  host.error.clear();
  Result data = Run(engine, host, script::kSendData);
  // The closing "A" is read on the tick after the last byte (the "Q") has gone out.
  Print("QDQ, send text", data, 1 + LineTicks(send.size() + 1), send.size(), host.error);
  return 0;
}
