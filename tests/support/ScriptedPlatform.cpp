// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedPlatform.h"

#include "core/link/PosixSerialPort.h"
#include "core/text/Cp932.h"

namespace zecon::test {

TMsgAnswer ScriptedPlatform::MessageBox(const std::string& text, const std::string& caption,
                                        TMsgButtons buttons) {
  // Recorded before the callback below runs, so whileBoxOpen already finds this box at the back of
  // boxes.
  boxes.push_back({SjisToUtf8(text), SjisToUtf8(caption), buttons});
  if (whileBoxOpen) whileBoxOpen();
  // Looked at only after the callback, so an answer that whileBoxOpen queues can still settle this
  // same box.
  if (!answers.empty()) {
    TMsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == TMsgButtons::YesNo || buttons == TMsgButtons::YesNoCancel ? TMsgAnswer::Yes : TMsgAnswer::Ok;
}

std::string ScriptedPlatform::SerialOpenFailure() {
  auto* real = dynamic_cast<PosixSerialPort*>(serialOverride);
  // The cast yields null for a null serialOverride as well as for a port of another type, so both
  // give an empty text.
  if (real == nullptr || real->LastOpenFailure().Error == 0) return {};
  return Sjis(OpenFailureText(real->LastOpenFailure()));
}

namespace {
// A queued nullopt cancels one dialog and is used up: with nullopt then "a" queued, the first call
// is cancelled, the second gets "a", the third finds the queue empty and is cancelled too.
template <typename T>
std::optional<T> Next(std::deque<std::optional<T>>& queue) {
  if (queue.empty()) return std::nullopt;
  auto v = queue.front();
  queue.pop_front();
  return v;
}
}  // namespace

std::optional<std::string> ScriptedPlatform::OpenFileDialog(const TFileDialogRequest& request) {
  openRequests.push_back(request);
  return Next(openFiles);
}

std::optional<std::string> ScriptedPlatform::SaveFileDialog(const TFileDialogRequest& request) {
  saveRequests.push_back(request);
  return Next(saveFiles);
}

std::optional<TFont> ScriptedPlatform::FontDialog(const TFont& initial) {
  fontRequests.push_back(initial);
  return Next(fonts);
}

void ScriptedPlatform::Help(const std::string& helpFile, int context) {
  helpCalls.emplace_back(helpFile, context);
}

void ScriptedPlatform::ShowException(const std::string& text) { exceptions.push_back(SjisToUtf8(text)); }

}  // namespace zecon::test
