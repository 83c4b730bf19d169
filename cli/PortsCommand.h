// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli ports: the serial devices and COM1..COM5, whether each is free.
#pragma once

namespace zecon::cli {

class TCliContext;

int Ports(TCliContext& c);

}  // namespace zecon::cli
