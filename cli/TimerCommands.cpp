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
#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "actions/Information.h"
#include "actions/TimerSchedule.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"
#include "core/files/WholeFile.h"
#include "core/timer/TimerFile.h"
#include "core/timer/TimerLine.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

// "-" names standard output for "timer get" and standard input for "timer put".
constexpr std::string_view kStandardStream = "-";

json TimerLineJson(const std::string& cp932) {
  // "HH:MM", a space, the code key, a space, the day word.
  const std::string line = SjisToUtf8(cp932);
  return {{"time", line.substr(0, 5)},
          {"code", SjisToUtf8(CodeKeyOfLine(cp932))},
          {"day", line.size() > 12 ? line.substr(12) : std::string()}};
}

int Runner::TimerGet() {
  ChoosePort();
  session_ = NewSession();
  std::vector<std::string> lines;
  session_->OnInfoReply = [&] {
    lines = ReadInformation(session_->Engine.InfoBuffer.CStr(), session_->Engine.ReplyCut(), true).Timer;
  };
  RunSession(InfoRequest());
  // A reply that is not the unit's schedule leaves the file as it was: an
  // empty one would clear the unit when it is put back.
  CheckReply(true);
  const bool toFile = !o_.TimerFile.empty() && o_.TimerFile != kStandardStream;
  if (toFile) ReplaceFileContents(o_.TimerFile, TimerFileText(lines));
  if (o_.Json) {
    json data = {{"timer", json::array()}};
    for (const std::string& line : lines) data["timer"].push_back(TimerLineJson(line));
    if (toFile) {
      data["file"] = o_.TimerFile;
      data["status"] = kExitDone;
    }
    Print(data);
  } else if (o_.TimerFile == kStandardStream) {
    // The file's bytes, for a pipe into "timer put -".
    *env_.Out << TimerFileText(lines);
  } else if (!toFile) {
    for (const std::string& line : lines) *env_.Out << ForTerminal(SjisToUtf8(line)) << "\n";
  }
  return kExitDone;
}

int Runner::TimerPut() {
  std::string bytes;
  if (o_.TimerFile == kStandardStream) {
    // Held to the limit of a timer file: one byte more tells that it is over.
    bytes.resize(kTimerFileLimit + 1);
    std::size_t got = 0;
    if (env_.In) {
      env_.In->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      got = static_cast<std::size_t>(env_.In->gcount());
    }
    bytes.resize(got);
    // A read that failed (a closed descriptor, a folder) is no empty
    // schedule: the unit's would be cleared.
    const int error = env_.InError ? env_.InError() : 0;
    if (error != 0 || (env_.In && env_.In->bad()))
      throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {S("標準入力"), std::strerror(error != 0 ? error : EIO)})};
    if (bytes.size() > kTimerFileLimit)
      throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {S("標準入力"), S(kTooLargeText, {std::to_string(kTimerFileLimit)})})};
  } else {
    bytes = ReadTextFile(o_.TimerFile);
  }
  const TTimerFile file = ReadTimerFile(bytes);
  if (file.Refusal) {
    const std::string message = S932(std::string(file.Refusal->Message));
    if (file.Refusal->Line == 0) Refuse(message);
    Refuse(S(Japanese(TMessage::LineOfFile), {std::to_string(file.Refusal->Line), message}));
  }
  const std::vector<std::string>& lines = file.Lines;
  ChoosePort();
  session_ = NewSession();
  // As the window's transfer: an empty list sends only the clear mark.
  const TTimerPut put = zecon::TimerPut(lines);
  if (put.Refusal) Refuse(S(Japanese(TMessage::TimerListFull)));
  if (!put.Clears) Note(S(Japanese(TMessage::TimerTransferring)));
  RunSession(put.Request);
  if (o_.Json) {
    json data = {{"timer", json::array()}, {"status", kExitDone}};
    for (const std::string& line : lines) data["timer"].push_back(TimerLineJson(line));
    Print(data);
  }
  return kExitDone;
}

int Runner::TimerClear() {
  ChoosePort();
  session_ = NewSession();
  RunSession(TimerClearRequest());
  if (o_.Json) Print({{"timer", json::array()}, {"status", kExitDone}});
  return kExitDone;
}

}  // namespace zecon::cli
