// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's answer to "I": its settings and timer schedule as CR LF lines.
//
//   ZEKU-17
//   DATE 1996/05/12 SUN 21:05:33
//   PASSWORD 1234
//   RATIO +5
//   RING TIME 08
//   WAIT 0.5
//   ADJUST TIME = -1.5SEC
//   TIMER
//   R SUN 07:30 10ROM
//   DAILY 06:00 02RAM
//
// The PC finds each keyword by a plain substring search in the first 255
// characters and then counts words after it, so the settings come first, no
// keyword text occurs before its own line, and the only colons after "TIMER"
// are those of the 17-character entries, listed in the order they were written.
#pragma once

#include <string>

#include "CivilTime.h"
#include "UnitState.h"

namespace zecon::sim {

std::string InformationReply(const UnitState& state, const CivilTime& now);

}  // namespace zecon::sim
