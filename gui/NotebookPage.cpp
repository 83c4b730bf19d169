// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotebookPage.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "DesignScale.h"
#include "FormLink.h"

namespace zecon::gui {

void NotebookPage::buildIf(PageBuild when) {
  if (when != PageBuild::kAtOnce) return;
  // Built with the window: the window's own first Sync shows the state.
  built_ = true;
  build(link_);
}

void NotebookPage::buildNow() {
  if (built_) return;
  built_ = true;
  build(link_);
  // The places and list lines the window's font gave every other widget.
  ApplyDesignScaleBelow(this);
  // Within a Sync (a handler switched to this page) the running Sync applies the new bindings.
  if (!link_.Syncing()) link_.Sync();
}

void NotebookPage::setVisible(bool visible) {
  // Built while still hidden, so that the widgets show with the page.
  if (visible) buildNow();
  QWidget::setVisible(visible);
}

namespace {

// Waits for the window's first paint, then has the pages built in the next
// call of the event loop, once the painted window is on the screen.
class FirstPaintBuild : public QObject {
 public:
  FirstPaintBuild(QWidget* window, std::vector<NotebookPage*> pages)
      : QObject(window), pages_(pages.begin(), pages.end()) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !posted_) {
      posted_ = true;
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        for (const QPointer<NotebookPage>& page : pages_)
          if (page) page->buildNow();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::vector<QPointer<NotebookPage>> pages_;
  bool posted_ = false;
};

}  // namespace

void BuildAfterFirstPaint(QWidget* window, std::vector<NotebookPage*> pages) {
  new FirstPaintBuild(window, std::move(pages));
}

}  // namespace zecon::gui
