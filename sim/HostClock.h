// SPDX-License-Identifier: GPL-3.0-or-later
// The host's local wall-clock time, the default clock of the simulated unit.
#pragma once

#include <cstdint>

namespace zecon::sim {

// Milliseconds since 1970-01-01 00:00:00 of the host's local time zone (not UTC),
// so that a fresh unit shows the time a user sees on the host.
std::int64_t HostLocalMilliseconds();

}  // namespace zecon::sim
