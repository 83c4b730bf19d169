// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli timer get, put and clear: the unit's timer schedule as a file.
#include "Runner.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "CliSession.h"
#include "TerminalText.h"
#include "controls/Errors.h"
#include "controls/SafeFile.h"
#include "device/InfoReply.h"
#include "link/Commands.h"
#include "text/Cp932.h"
#include "timer/TimerFile.h"
#include "timer/TimerText.h"

namespace zecon::cli {

int Runner::TimerGet() {
  ChoosePort();
  session_ = NewSession();
  std::vector<std::string> lines;
  session_->OnInfoReply = [&] { lines = ParseTimerLines(session_->Engine.InfoBuffer.CStr()); };
  session_->Engine.CommandText.Set(command::kInformation);
  RunSession(script::kInformation);
  // A reply that is not the unit's schedule leaves the file as it was: an
  // empty one would clear the unit when it is put back.
  CheckReply(true);
  std::string text;
  for (const std::string& line : lines) text += SjisToUtf8(line) + "\n";
  if (!o_.TimerFile.empty()) {
    ReplaceFileContents(o_.TimerFile, text);
  } else if (o_.Json) {
    json data = json::array();
    for (const std::string& line : lines) data.push_back(SjisToUtf8(line));
    Print({{"timer", data}});
  } else {
    for (const std::string& line : lines) *env_.Out << ForTerminal(SjisToUtf8(line)) << "\n";
  }
  return kExitDone;
}

int Runner::TimerPut() {
  const TTimerFile file = ReadTimerFile(ReadTextFile(o_.TimerFile));
  if (file.Refusal) {
    const std::string message = S932(std::string(file.Refusal->Message));
    if (file.Refusal->Line == 0) Refuse(message);
    Refuse(S("{}行目: {}", {std::to_string(file.Refusal->Line), message}));
  }
  const std::vector<std::string>& lines = file.Lines;
  ChoosePort();
  session_ = NewSession();
  if (lines.empty()) {
    // As the window's transfer of an empty list: only the clear mark.
    session_->Engine.CommandText.Set(command::kTimerClear);
    RunSession(script::kTimerClear);
    return kExitDone;
  }
  const std::optional<std::string> text =
      BuildTimerText(lines, decltype(SessionEngine::InfoBuffer)::kCapacity);
  if (!text) Refuse(S("登録できるのは６０個迄です"));
  session_->Engine.InfoBuffer.Set(*text);
  Note(S("タイマーデータを転送しています"));
  RunSession(script::kTimerText);
  return kExitDone;
}

int Runner::TimerClear() {
  ChoosePort();
  session_ = NewSession();
  session_->Engine.CommandText.Set(command::kTimerClear);
  RunSession(script::kTimerClear);
  return kExitDone;
}

}  // namespace zecon::cli
