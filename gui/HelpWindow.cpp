// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "Accessibility.h"

namespace zecon::gui {

// Lines are read from the top and the first one whose number matches decides. If its page is not
// in the bundle the search ends with an empty URL, even when a later line repeats the number.
QUrl HelpPage(int context) {
  // contexts.txt beside the pages: one "number page" per line, "#" comments.
  QFile map(QStringLiteral(":/help/contexts.txt"));
  if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  while (!map.atEnd()) {
    const QString line = QString::fromUtf8(map.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    // The count is tested first, so words[0] exists when it is read. toInt gives 0 for text that
    // is no number; without the ok test such a line would match context 0.
    if (words.size() != 2 || words[0].toInt(&ok) != context || !ok) continue;
    if (!QFile::exists(QStringLiteral(":/help/") + words[1])) return {};
    return QUrl(QStringLiteral("qrc:/help/") + words[1]);
  }
  return {};
}

QRect BesideWindow(const QRect& anchor, const QSize& size, const QRect& screen) {
  constexpr int kGap = 8;
  // Narrower than this, running text is hard to read: it may overlap instead.
  constexpr int kNarrowest = 320;
  // QRect's right() is the last column inside, not one past it. With a screen ending at 1919 and
  // an anchor ending at 1000, 911 columns are free and the window starts at 1009.
  const int roomRight = screen.right() - anchor.right() - kGap;
  const int roomLeft = anchor.left() - screen.left() - kGap;
  int x, width = size.width();
  if (roomRight >= width) {
    x = anchor.right() + 1 + kGap;
  } else if (roomLeft >= width) {
    x = anchor.left() - kGap - width;
  } else if (std::max(roomRight, roomLeft) >= kNarrowest) {
    width = std::max(roomRight, roomLeft);
    x = roomRight >= roomLeft ? anchor.right() + 1 + kGap : screen.left();
  } else {
    x = roomRight >= roomLeft ? screen.right() + 1 - width : screen.left();
  }
  // The inner max keeps the upper bound from falling below the lower one when the window is taller
  // than the screen; std::clamp is undefined for crossed bounds.
  const int y =
      std::clamp(anchor.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
  // A 560 wide window on a 500 wide screen starting at 0 gets x = -60 from the right edge; it is
  // moved to 0.
  return {std::max(x, screen.left()), y, width, size.height()};
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  InstallAccessibility();
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("ZeCon ヘルプ"));
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenExternalLinks(true);
  // Running text reads better in a proportional face than in the window's.
  QFont text = browser_->font();
  text.setFamilies({QStringLiteral("Noto Sans CJK JP"), text.family()});
  browser_->setFont(text);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(560, 480);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Without a page the browser keeps what it showed. The window is not shown or raised here.
bool HelpWindow::showContext(int context) {
  const QUrl page = HelpPage(context);
  if (page.isEmpty()) return false;
  browser_->setSource(page);
  return true;
}

}  // namespace zecon::gui
