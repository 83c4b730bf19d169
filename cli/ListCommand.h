// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli list: the registered buttons with the panel's caption of each;
// and the makers and captions of the registry for the shell completion.
#pragma once

#include <string>

namespace zecon::cli {

class TCliContext;

int List(TCliContext& c);
int CompleteMakers(TCliContext& c);
// The captions of the buttons of `maker` (UTF-8, as send takes it) in
// `category` (a category, TV or VTR), those a press by caption finds.
int CompleteCaptions(TCliContext& c, const std::string& maker, const std::string& category);

}  // namespace zecon::cli
