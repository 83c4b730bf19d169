// SPDX-License-Identifier: GPL-3.0-or-later
// A platform for tests: queued answers for message boxes and dialogs, and a
// record of every box, beep, help call and error box.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/controls/Platform.h"
#include "support/FakeSerialPort.h"

namespace zecon::test {

struct RecordedBox {
  std::string text;      // UTF-8, for readable assertions
  std::string caption;   // UTF-8
  TMsgButtons buttons;
};

class ScriptedPlatform : public Platform {
 public:
  TMsgAnswer MessageBox(const std::string& text, const std::string& caption,
                        TMsgButtons buttons) override;
  std::optional<std::string> OpenFileDialog(const TFileDialogRequest& request) override;
  std::optional<std::string> SaveFileDialog(const TFileDialogRequest& request) override;
  std::optional<TFont> FontDialog(const TFont& initial) override;
  void Beep() override { ++beeps; }
  void Help(const std::string& helpFile, int context) override;
  void ShowAbout() override { ++aboutShown; }
  void ShowSignalPlot() override { ++signalPlotShown; }
  void ShowException(const std::string& text) override;
  SerialPort& Serial() override { return serialOverride ? *serialOverride : port; }
  // What the real port says of its last failed open, as the view's platform does.
  std::string SerialOpenFailure() override;

  // Answers, taken in order; when a queue is empty a box answers with its
  // first button (OK / Yes) and a dialog is cancelled.
  std::deque<TMsgAnswer> answers;
  std::deque<std::optional<std::string>> openFiles;
  std::deque<std::optional<std::string>> saveFiles;
  std::deque<std::optional<TFont>> fonts;
  // Runs while a message box is open, as the window's events (its tick) do.
  std::function<void()> whileBoxOpen;

  std::vector<RecordedBox> boxes;
  std::vector<TFileDialogRequest> openRequests, saveRequests;
  std::vector<TFont> fontRequests;
  std::vector<std::pair<std::string, int>> helpCalls;
  std::vector<std::string> exceptions;  // UTF-8
  int beeps = 0;
  int aboutShown = 0;
  int signalPlotShown = 0;
  FakeSerialPort port;
  SerialPort* serialOverride = nullptr;  // a real port, for tests over a line
};

}  // namespace zecon::test
