// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalPlotWindow.h"

#include <QPointer>
#include <QScreen>
#include <QLabel>
#include <QVBoxLayout>

#include "FormLink.h"
#include "SignalPlot.h"
#include "core/learning/WorkingSignalPlot.h"

namespace zecon::gui {

SignalPlotWindow::SignalPlotWindow(FormLink& link, QWidget* parent)
    : QWidget(parent, Qt::Window), link_(link), plot_(new SignalPlot(this)), status_(new QLabel(this)) {
  setObjectName(QStringLiteral("SignalPlotWindow"));
  setWindowTitle(QStringLiteral("波形"));
  setAccessibleName(QStringLiteral("波形"));
  status_->setObjectName(QStringLiteral("PlotStatus"));
  status_->setAccessibleName(QStringLiteral("状態"));
  status_->setTextFormat(Qt::PlainText);
  status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  status_->setIndent(4);
  status_->setMinimumHeight(status_->fontMetrics().height() + 8);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(plot_, 1);
  layout->addWidget(status_);
  resize(sizeHint());

  connect(plot_, &SignalPlot::hoverChanged, this, &SignalPlotWindow::showHover);
  // The window is a child of the main window, which outlives the link's
  // bindings; the guard only keeps a mistake from reaching a dead window.
  TZeControll& form = link.form;
  link.Bind([&form] { return form.DataPage.WorkingSignalRevision(); },
            [self = QPointer<SignalPlotWindow>(this)] {
              if (self) self->refresh();
            });
  refresh();
}

void SignalPlotWindow::present() {
  if (!placed_) {
    placed_ = true;
    placeBesideMainWindow();
  }
  show();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void SignalPlotWindow::placeBesideMainWindow() {
  // First shown below the main window (or else to its right), so that the
  // controls that change the signal stay in view beside its plot.
  QWidget* main = parentWidget();
  if (!main || !main->screen()) return;
  const QRect screen = main->screen()->availableGeometry();
  const QRect frame = main->frameGeometry();
  QRect below(QPoint(frame.left(), frame.bottom() + 1), size());
  QRect right(QPoint(frame.right() + 1, frame.top()), size());
  if (screen.contains(below))
    move(below.topLeft());
  else if (screen.contains(right))
    move(right.topLeft());
}

void SignalPlotWindow::refresh() {
  // The plot tells the status line what is under the pointer now.
  plot_->showPlot(link_.form.DataPage.WorkingSignalPlot());
}

void SignalPlotWindow::showHover(const QString& text) {
  // Without a value under the pointer the line shows the numbers of the whole.
  const QString shown = text.isEmpty() ? plot_->summary() : text;
  status_->setText(shown);
  // A label with a name of its own offers a screen reader only that name;
  // the line's text goes with it as the description.
  status_->setAccessibleDescription(shown);
}

}  // namespace zecon::gui
