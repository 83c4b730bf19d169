// SPDX-License-Identifier: GPL-3.0-or-later
// Any command line for zecon-cli (arguments split at NUL bytes), run against a
// unit that answers at once: whatever the arguments, including makers,
// comments and file names that are no UTF-8 or that CP932 cannot hold, the
// command ends with a status of its own and no exception escapes.
//
// Kept inside the scratch folder: an argument with "/" is passed over (so
// files are named relative to it), as are "ports" (it opens the devices it
// lists) and "--wait" (it sleeps).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CliHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t at = 0; at <= bytes.size() && args.size() < 16;) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    args.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& arg : args)
    if (arg.find('/') != std::string::npos || arg == "ports" || arg.rfind("--wait", 0) == 0) return -1;
  FakeUnit unit;
  unit.InfoReply = "ZEKU-17\r\nDATE 1996/05/12 SUN 21:05:33\r\nPASSWORD 1234\r\nTIMER\r\n";
  const CliOutcome outcome = RunInScratch(args, unit);
  const int s = outcome.Status;
  if (s != 0 && s != 1 && s != 2 && s != 3 && s != 4 && s != 130) __builtin_trap();
  return 0;
}
