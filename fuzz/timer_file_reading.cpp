// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a timer file for "zecon-cli timer put": the reading either
// refuses with a line that the file has, or gives timer lines, at most 60,
// that what "timer get" writes of them reads back to. The same bytes as the
// unit's information reply: the lines "timer get" would write from it are
// read back to themselves whenever each is a timer line CP932 holds as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/device/InfoReply.h"
#include "core/text/Cp932.h"
#include "core/text/FixedText.h"
#include "core/timer/TimerFile.h"
#include "core/timer/TimerLine.h"

namespace {

void CheckRoundTrip(const std::vector<std::string>& lines) {
  const zecon::TTimerFile again = zecon::ReadTimerFile(zecon::TimerFileText(lines));
  if (again.Refusal || again.Lines != lines) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const zecon::TTimerFile file = zecon::ReadTimerFile(bytes);
  if (file.Refusal) {
    if (!file.Lines.empty() || file.Refusal->Message.empty() || file.Refusal->Line < 0) __builtin_trap();
    // The line named is one of the file's (counted from 1, as an editor counts them).
    std::size_t lineEnds = 0;
    for (char c : bytes) lineEnds += c == '\n';
    if (static_cast<std::size_t>(file.Refusal->Line) > lineEnds + 1) __builtin_trap();
  } else {
    if (file.Lines.size() > static_cast<std::size_t>(zecon::kTimerLineLimit)) __builtin_trap();
    for (const std::string& line : file.Lines)
      if (zecon::TimerLineRefusal(line)) __builtin_trap();
    CheckRoundTrip(file.Lines);
  }

  zecon::FixedText<3000> reply;
  reply.Set(bytes);
  const std::vector<std::string> lines = zecon::ParseTimerLines(reply.CStr());
  bool readable = lines.size() <= static_cast<std::size_t>(zecon::kTimerLineLimit);
  for (const std::string& line : lines)
    readable = readable && !zecon::TimerLineRefusal(line) && zecon::Sjis(zecon::SjisToUtf8(line)) == line;
  if (readable) CheckRoundTrip(lines);
  return 0;
}
