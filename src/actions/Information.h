// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the unit's information: the request, and its reply read into the
// seven settings and the timer schedule with the check of whether it may be
// used. The window's 情報取得 of the device and timer pages, zecon-cli info
// and timer get come here.
#pragma once

#include <string>
#include <vector>

#include "core/device/InfoReply.h"
#include "core/link/SessionRequest.h"

namespace zecon {

// The unit sends its information ("I").
TSessionRequest InfoRequest();

// A complete reply (NUL-terminated) read for the settings or, `forTimerList`,
// for the timer schedule. Check says whether it may be used and what is said
// about it; Fields and Timer are what the reply holds either way, for the
// front end to take what its check allows.
struct TInformation {
  TInfoReplyCheck Check;
  TDeviceFields Fields;
  std::vector<std::string> Timer;  // CP932 timer lines, in the order shown
};
TInformation ReadInformation(const char* reply, bool cut, bool forTimerList);

}  // namespace zecon
