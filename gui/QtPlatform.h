// SPDX-License-Identifier: GPL-3.0-or-later
// What the form asks of its surroundings, done with Qt: message boxes, file
// and font dialogs, the alert, the help viewer, the About box, the error box
// of an abandoned handler, and the serial ports.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "form/controls/Platform.h"
#include "core/link/PosixSerialPort.h"

class QWidget;

namespace zecon::gui {

class AboutBox;
class HelpWindow;
class SignalPlotWindow;

// "テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*" as Qt writes a filter:
// "テキスト (*.TXT *.txt);;すべて (*)". Patterns also match in lower case,
// since file names here are case-sensitive.
QString QtFileFilter(const QString& filter);

class QtPlatform : public Platform {
 public:
  explicit QtPlatform(PosixSerialPort::Resolver resolver);
  ~QtPlatform() override;

  // The window the dialogs belong to.
  void setWindow(QWidget* window);

  TMsgAnswer MessageBox(const std::string& text, const std::string& caption,
                        TMsgButtons buttons) override;
  std::optional<std::string> OpenFileDialog(const TFileDialogRequest& request) override;
  std::optional<std::string> SaveFileDialog(const TFileDialogRequest& request) override;
  std::optional<TFont> FontDialog(const TFont& initial) override;
  void Beep() override;
  void Help(const std::string& helpFile, int context) override;
  void ShowAbout() override;
  void ShowSignalPlot() override;
  void ShowException(const std::string& text) override;
  SerialPort& Serial() override { return serial_; }
  std::string SerialOpenFailure() override;

  HelpWindow* helpWindow() const;
  AboutBox* aboutBox() const;
  SignalPlotWindow* signalPlotWindow() const;

 private:
  std::optional<std::string> FileDialog(const TFileDialogRequest& request, bool save);

  PosixSerialPort serial_;
  QPointer<QWidget> window_;
  QPointer<HelpWindow> help_;
  QPointer<AboutBox> about_;
  QPointer<SignalPlotWindow> plot_;  // a child of the main window
};

}  // namespace zecon::gui
