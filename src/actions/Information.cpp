// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Information.h"

#include "core/link/Commands.h"

namespace zecon {

// Builds the information request and reads one reply three ways; the fields and timer lines are
// parsed even when the check fails.
TSessionRequest InfoRequest() {
  return {script::kInformation, std::string(command::kInformation), std::nullopt, std::nullopt};
}

TInformation ReadInformation(const char* reply, bool cut, bool forTimerList) {
  return {CheckInfoReply(reply, cut, forTimerList), ParseDeviceFields(reply), ParseTimerLines(reply)};
}

}  // namespace zecon
