// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli timer get, put and clear: the unit's timer schedule as a file.
#include "TimerCommands.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CliContext.h"
#include "TerminalText.h"
#include "actions/Information.h"
#include "actions/TimerSchedule.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/link/Commands.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerFile.h"
#include "core/timer/TimerLine.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

json TimerLineJson(const std::string& cp932) {
  // "HH:MM", a space, the code key, a space, the day word.
  const std::string line = SjisToUtf8(cp932);
  return {{"time", line.substr(0, 5)},
          {"code", SjisToUtf8(CodeKeyOfLine(cp932))},
          {"day", line.size() > 12 ? line.substr(12) : std::string()}};
}

int TimerGet(TCliContext& c, const std::string& path) {
  c.ChoosePort();
  CliSession& session = c.OpenSession();
  std::vector<std::string> lines;
  session.OnInfoReply = [&] {
    lines = ReadInformation(session.Engine.InfoBuffer.CStr(), session.Engine.ReplyCut(), true).Timer;
  };
  c.RunSession(InfoRequest());
  // A reply that is not the unit's schedule leaves the file as it was: an
  // empty one would clear the unit when it is put back.
  c.CheckReply(true);
  const bool toFile = !path.empty() && path != kStandardStream;
  if (toFile) ReplaceFileContents(path, TimerFileText(lines));
  if (c.AsJson()) {
    json data = {{"timer", json::array()}};
    for (const std::string& line : lines) data["timer"].push_back(TimerLineJson(line));
    if (toFile) {
      data["file"] = path;
      data["status"] = kExitDone;
    }
    c.Print(data);
  } else if (path == kStandardStream) {
    // The file's bytes, for a pipe into "timer put -".
    c.Out() << TimerFileText(lines);
  } else if (!toFile) {
    for (const std::string& line : lines) c.Out() << ForTerminal(SjisToUtf8(line)) << "\n";
  }
  return kExitDone;
}

int TimerPut(TCliContext& c, const std::string& path) {
  std::string bytes;
  if (path == kStandardStream) {
    // Held to the limit of a timer file: one byte more tells that it is over.
    bytes.resize(kTimerFileLimit + 1);
    std::size_t got = 0;
    if (c.Env().In) {
      c.Env().In->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      got = static_cast<std::size_t>(c.Env().In->gcount());
    }
    bytes.resize(got);
    // A read that failed (a closed descriptor, a folder) is no empty
    // schedule: the unit's would be cleared.
    const int error = c.Env().InError ? c.Env().InError() : 0;
    if (error != 0 || (c.Env().In && c.Env().In->bad()))
      throw TFailure{kExitFileError, c.S(Japanese(TMessage::CannotReadNamed), {c.S("標準入力"), std::strerror(error != 0 ? error : EIO)})};
    if (bytes.size() > kTimerFileLimit)
      throw TFailure{kExitFileError, c.S(Japanese(TMessage::CannotReadNamed), {c.S("標準入力"), c.S(kTooLargeText, {std::to_string(kTimerFileLimit)})})};
  } else {
    // A schedule made by another command comes as well through a pipe of
    // the shell's (<(...), /dev/stdin) as through "-".
    bytes = c.ReadTextFile(path, kTimerFileLimit, true);
  }
  const TTimerFile file = ReadTimerFile(bytes);
  if (file.Refusal) {
    const std::string message = c.S932(std::string(file.Refusal->Message));
    if (file.Refusal->Line == 0) c.Refuse(message);
    c.Refuse(c.S(Japanese(TMessage::LineOfFile), {std::to_string(file.Refusal->Line), message}));
  }
  const std::vector<std::string>& lines = file.Lines;
  // An input without lines is most often a command before this one that
  // failed ("timer get - | timer put -"): it would clear the unit's
  // schedule, which only "timer clear" does.
  if (lines.empty())
    c.Refuse(c.S("{} にタイマーの行がありません (予定を空にするのは timer clear です)",
                 {path == kStandardStream ? c.S("標準入力") : path}));
  c.ChoosePort();
  c.OpenSession();
  const TTimerPut put = zecon::TimerPut(lines);
  if (put.Refusal) c.Refuse(c.S(Japanese(TMessage::TimerListFull)));
  c.Note(c.S(Japanese(TMessage::TimerTransferring)));
  c.RunSession(put.Request);
  if (c.AsJson()) {
    json data = {{"timer", json::array()}, {"status", kExitDone}};
    for (const std::string& line : lines) data["timer"].push_back(TimerLineJson(line));
    c.Print(data);
  }
  return kExitDone;
}

int TimerClear(TCliContext& c) {
  c.ChoosePort();
  c.OpenSession();
  c.RunSession(TimerClearRequest());
  if (c.AsJson()) c.Print({{"timer", json::array()}, {"status", kExitDone}});
  return kExitDone;
}

}  // namespace zecon::cli
