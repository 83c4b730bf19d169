// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli info, set and clock: the unit's settings read and written.
#pragma once

#include <string>

namespace zecon::cli {

class TCliContext;

struct TSetOptions {
  std::string Kind;   // date|time|adjust|password|answer|wait|ratio
  std::string Value;  // as the device page takes it
};

int Info(TCliContext& c);
int Set(TCliContext& c, const TSetOptions& o);
// From the PC clock, the only source there is (--from-pc).
int Clock(TCliContext& c);

}  // namespace zecon::cli
