// SPDX-License-Identifier: GPL-3.0-or-later
// The "波形" window: the plot of the working signal with the correction typed
// for it, and a status line of its own for the value under the pointer (the
// main window's status line keeps the exchange's messages). It follows the
// form through the link, so receiving, correcting or showing an entry redraws
// it. Lives as long as the main window; closing it only hides it.
#pragma once

#include <QWidget>

class QLabel;

namespace zecon::gui {

class FormLink;
class SignalPlot;

class SignalPlotWindow : public QWidget {
  Q_OBJECT
 public:
  SignalPlotWindow(FormLink& link, QWidget* parent = nullptr);

  SignalPlot* plot() const { return plot_; }
  // A label, so that a screen reader reads it as it reads MsgOut.
  QLabel* statusLine() const { return status_; }
  // Shows the window, or brings it to the front.
  void present();

 private:
  void placeBesideMainWindow();
  void refresh();
  void showHover(const QString& text);

  FormLink& link_;
  SignalPlot* plot_;
  QLabel* status_;
  bool placed_ = false;
};

}  // namespace zecon::gui
