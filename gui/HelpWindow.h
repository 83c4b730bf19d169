// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: the bundled help pages (qrc:/help/) in a window of their
// own, opened at a context number as the old help system opened a help file.
#pragma once

#include <QRect>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace zecon::gui {

// The page of a help context (1000 is the contents, 1 to 4 the notebook
// pages) as the bundle's contexts.txt maps it; empty when it maps none.
QUrl HelpPage(int context);

// Where a window of the given frame size opens beside another's frame on a
// screen: to its right, else to its left, else narrower on the side with more
// room; only where even that is too narrow, at the screen's edge over the
// other. Its top is level with the other's as far as the screen allows.
QRect BesideWindow(const QRect& anchor, const QSize& size, const QRect& screen);

// Closes with Escape, as a viewer beside the main window does.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the page of the context; false when there is none.
  bool showContext(int context);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_;
};

}  // namespace zecon::gui
