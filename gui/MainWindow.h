// SPDX-License-Identifier: GPL-3.0-or-later
// The main window ZeControll: the menu bar, the five-page notebook and the
// status line MsgOut, each widget bound to its model in the form. It owns the
// 100 ms tick while a session runs and runs PutParam when it closes. Not
// responsible for any behaviour: that is the form's.
#pragma once

#include <QMainWindow>

#include <string>
#include <vector>

#include "FormLink.h"
#include "NotebookPage.h"

class QAction;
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
  // Opens a registry file named from outside the window (the command line, a
  // later start, a drop), as Open does once a name is chosen. A relative
  // name is taken from the current folder, and kept absolute.
  void openFile(const QString& path);

 Q_SIGNALS:
  // The window was closed and PutParam has run: the program may end.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A file dropped anywhere on the window is opened.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildMenu();
  void buildNotebook(QWidget* client, PageBuild otherPages);
  void applyFont();
  void applyTimer();
  void afterSync();
  // The File menu's recent files as the form lists them.
  void showRecentFiles();

  TZeControll& form_;
  FormLink link_;
  QTabWidget* notebook_ = nullptr;
  QLabel* msgOut_ = nullptr;
  QWidget* client_ = nullptr;
  QTimer* tick_;  // the 100 ms tick, objectName "Timer"
  double scale_ = 0;  // of the design's places, DesignScale.h
  bool centred_ = false;
  SessionFeedback* feedback_ = nullptr;
  std::vector<QAction*> recentItems_;  // KR1..KR4, by their place in the list
  QAction* recentEnd_ = nullptr;       // the separator after them
  std::vector<std::string> recentShown_;  // the progress bar and the busy senders
  bool finished_ = false;
  bool closing_ = false;
};

}  // namespace zecon::gui
