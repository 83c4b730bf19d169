// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli send, learn and transfer: signals and codes sent, learned and copied.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zecon::cli {

class TCliContext;

struct TSendOptions {
  std::vector<std::string> Button;  // MAKER CATEGORY NUMBER, or MAKER CATEGORY CAPTION
  std::string Code;                 // a ROM code or RAM memory in place of a button
  std::string First;                // "code" or "data"; empty: FirstSend of the settings
  int Count = 1;                    // presses, each a session of its own
};

struct TLearnOptions {
  std::vector<std::string> Register;  // MAKER CATEGORY NUMBER; empty: not registered
  std::string Comment;
  std::optional<std::string> Correct;  // the output ratio's correction
  double Wait = 0;                     // seconds for the remote when not on a terminal
};

struct TTransferOptions {
  std::string Memory;
  std::string Signal;               // the signal text, or
  std::vector<std::string> Button;  // MAKER CATEGORY NUMBER of a DATA entry
};

int Send(TCliContext& c, const TSendOptions& o);
int Learn(TCliContext& c, const TLearnOptions& o);
int Transfer(TCliContext& c, const TTransferOptions& o);

}  // namespace zecon::cli
