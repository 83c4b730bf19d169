// SPDX-License-Identifier: GPL-3.0-or-later
// What the form asks of its surroundings: message boxes, file and font dialogs,
// the error alert, help, the About box, the error box for an abandoned handler,
// and the serial ports. The Qt view implements it; tests script it.
#pragma once

#include <optional>
#include <string>

#include "form/controls/Controls.h"

namespace zecon {

class SerialPort;

enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TMsgAnswer { Ok, Cancel, Yes, No };

// A file dialog: the file name it opens with (a pattern like "*.txt" or a path)
// and its filter ("caption|pattern|caption|pattern", CP932).
struct TFileDialogRequest {
  std::string FileName;
  std::string Filter;
  std::string Title;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Modal message box; texts are CP932.
  virtual TMsgAnswer MessageBox(const std::string& text, const std::string& caption,
                                TMsgButtons buttons) = 0;
  // File names are native path bytes; nullopt when the user cancels.
  virtual std::optional<std::string> OpenFileDialog(const TFileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFileDialog(const TFileDialogRequest& request) = 0;
  virtual std::optional<TFont> FontDialog(const TFont& initial) = 0;
  // The error alert (MB_ICONQUESTION's sound).
  virtual void Beep() = 0;
  // Opens the named help file at a context number.
  virtual void Help(const std::string& helpFile, int context) = 0;
  // Shows the About box modally.
  virtual void ShowAbout() = 0;
  // Shows the plot of the working signal (a window that follows it), or
  // brings it to the front. A front end without windows has none.
  virtual void ShowSignalPlot() {}
  // The default error box for an exception that abandoned a handler (CP932).
  virtual void ShowException(const std::string& text) = 0;
  // The serial ports by COM name.
  virtual SerialPort& Serial() = 0;
  // Which device the last failed open tried and why it failed (CP932); empty
  // when the ports cannot tell.
  virtual std::string SerialOpenFailure() { return {}; }
};

}  // namespace zecon
