// SPDX-License-Identifier: GPL-3.0-or-later
// The timer file of "zecon-cli timer get/put": one timer line a line, UTF-8
// (or CP932, as a Windows editor may save it).
// Read into the CP932 timer lines the unit takes, or refused with the line at fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zecon {

struct TTimerFileRefusal {
  int Line = 0;              // counted from 1, empty lines too; 0 when the whole file is refused
  std::string_view Message;  // CP932, kept for the program's life
};

struct TTimerFile {
  std::vector<std::string> Lines;  // CP932 timer lines in the file's order
  std::optional<TTimerFileRefusal> Refusal;
};

// Lines end at LF; one CR before it is dropped, and lines left empty are
// passed over. A UTF-8 byte order mark at the start is dropped; a UTF-16 one
// refuses the file. A file that is not UTF-8 but is CP932 is read as CP932.
// More than kTimerLineLimit lines refuse the file; then each line must be
// UTF-8 that CP932 holds (or CP932) and a timer line (TimerLineRefusal).
TTimerFile ReadTimerFile(std::string_view bytes);

// The file of `lines` (CP932), as "timer get" writes it: each line in UTF-8
// and ended by LF. ReadTimerFile gives back the same lines when they are
// timer lines, at most kTimerLineLimit of them.
std::string TimerFileText(const std::vector<std::string>& lines);

// The refusal as one status-line text (CP932): "<line>行目: <message>", or
// the message alone when the whole file is refused.
std::string TimerFileRefusalText(const TTimerFileRefusal& refusal);

}  // namespace zecon
