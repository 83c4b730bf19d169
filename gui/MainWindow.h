// SPDX-License-Identifier: GPL-3.0-or-later
// The main window ZeControll: the menu bar, the five-page notebook and the
// status line MsgOut, each widget bound to its model in the form. It owns the
// 100 ms tick while a session runs and runs PutParam when it closes. Not
// responsible for any behaviour: that is the form's.
#pragma once

#include <QMainWindow>

#include "FormLink.h"
#include "NotebookPage.h"

class QLabel;
class QTimer;
class QTabWidget;

namespace zecon::gui {

class SessionFeedback;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The operation page, which shows at start, is always built at once; the
  // other pages with it, or (kLater, as the program starts) right after the
  // window's first paint and before any of them shows.
  explicit MainWindow(TZeControll& form, QWidget* parent = nullptr, PageBuild otherPages = PageBuild::kAtOnce);
  ~MainWindow() override;

  FormLink& link() { return link_; }
  // Brings every widget up to date with the form (after an outside change).
  void sync() { link_.Sync(); }
  // PutParam has run (the window was closed).
  bool finished() const { return finished_; }
  // Runs PutParam once, while the window still exists.
  void finish();
  // The program is told to end (a signal) and cannot ask: the form's end
  // without a question, also while PutParam's question is open. The caller
  // ends the event loop. False when the settings or the unsaved changes
  // could not be kept: what was not kept is written to standard error.
  bool endWithoutQuestion();

 Q_SIGNALS:
  // The window was closed and PutParam has run: the program may end.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildMenu();
  void buildNotebook(QWidget* client, PageBuild otherPages);
  void applyFont();
  void applyTimer();
  void afterSync();

  TZeControll& form_;
  FormLink link_;
  QTabWidget* notebook_ = nullptr;
  QLabel* msgOut_ = nullptr;
  QWidget* client_ = nullptr;
  QTimer* tick_;  // the 100 ms tick, objectName "Timer"
  double scale_ = 0;  // of the design's places, DesignScale.h
  bool centred_ = false;
  SessionFeedback* feedback_ = nullptr;  // the progress bar and the busy senders
  bool finished_ = false;
  bool closing_ = false;
};

}  // namespace zecon::gui
