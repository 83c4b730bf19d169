// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli list: the registered buttons with the panel's caption of each;
// and the makers of the registry for the shell completion.
#pragma once

namespace zecon::cli {

class TCliContext;

int List(TCliContext& c);
int CompleteMakers(TCliContext& c);

}  // namespace zecon::cli
