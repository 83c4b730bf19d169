// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionFeedback.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <cstdlib>

#include "QtText.h"
#include "form/shell/TZeControll.h"

namespace zecon::gui {
namespace {

using Phase = SessionProgress::Phase;

// The bar's place at the right end of the status line: wide enough for its
// longest texts in the window's font, and never more than half the line.
constexpr int kBarMargin = 3;
constexpr int kBarPadding = 16;

// The buttons whose press starts a session, or is refused while one runs
// (HoseiSet builds the correction in the info buffer, which a session owns).
std::vector<const TButton*> Senders(const TZeControll& f) {
  return {// the remote panel
          &f.OperationPage.Ch1, &f.OperationPage.Ch2, &f.OperationPage.Ch3, &f.OperationPage.Ch4, &f.OperationPage.Ch5, &f.OperationPage.Ch6, &f.OperationPage.Ch7, &f.OperationPage.Ch8, &f.OperationPage.Ch9, &f.OperationPage.Ch10, &f.OperationPage.Ch11,
          &f.OperationPage.Ch12, &f.OperationPage.TvVideo, &f.OperationPage.TvChUp, &f.OperationPage.TvChDown, &f.OperationPage.TvPower, &f.OperationPage.VolUp, &f.OperationPage.VolDown, &f.OperationPage.Mute,
          &f.OperationPage.VtrPower, &f.OperationPage.REW, &f.OperationPage.Play, &f.OperationPage.FF, &f.OperationPage.Rec, &f.OperationPage.Stop, &f.OperationPage.Pause, &f.OperationPage.Ext1, &f.OperationPage.Ext2, &f.OperationPage.Ext3,
          &f.OperationPage.Ext4, &f.OperationPage.Ext5, &f.OperationPage.Ext6,
          // the timer page
          &f.TimerPage.GetSysTimer, &f.TimerPage.TimerSend,
          // the data page
          &f.DataPage.TransData, &f.DataPage.Learn, &f.DataPage.DataRec, &f.DataPage.DataSend, &f.DataPage.HoseiSet,
          // the device page
          &f.DevicePage.GetSys, &f.DevicePage.DateSet, &f.DevicePage.TimeSet, &f.DevicePage.TimeAdjSet, &f.DevicePage.PassWordSet, &f.DevicePage.AnsSecSet,
          &f.DevicePage.SendWaitSet, &f.DevicePage.RatioSet};
}

QString Seconds(int ticks) { return QString::number(ticks / 10.0, 'f', 1); }

}  // namespace

SessionFeedback::SessionFeedback(const TZeControll& form, QLabel* statusLine, QWidget* window)
    : QObject(statusLine),
      form_(form),
      statusLine_(statusLine),
      bar_(new QProgressBar(statusLine)),
      done_(new QLabel(statusLine)),
      doneTimer_(new QTimer(this)),
      doneSeen_(form.DoneCount),
      window_(window) {
  bar_->setObjectName(QStringLiteral("SessionProgress"));
  bar_->setAccessibleName(QStringLiteral("進行状況"));
  bar_->setTextVisible(true);
  bar_->setAlignment(Qt::AlignCenter);
  bar_->hide();
  // Its own text is its accessible name, as a label's is.
  done_->setObjectName(QStringLiteral("SessionDone"));
  done_->setText(ToQt(DoneMessage()));
  done_->setAlignment(Qt::AlignCenter);
  done_->hide();
  doneTimer_->setObjectName(QStringLiteral("SessionDoneTimer"));
  doneTimer_->setSingleShot(true);
  doneTimer_->setInterval(kDoneShownMs);
  connect(doneTimer_, &QTimer::timeout, this, &SessionFeedback::hideDone);
  findSenders();
}

void SessionFeedback::findSenders() {
  if (allFound_ || !window_) return;
  const std::vector<const TButton*> models = Senders(form_);
  senders_.resize(models.size());
  allFound_ = true;
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (senders_[i]) continue;
    senders_[i] = window_->findChild<QAbstractButton*>(QString::fromStdString(models[i]->Name()));
    if (!senders_[i]) {
      allFound_ = false;
    } else if (busy_) {
      showBusyOn(senders_[i], true);
    }
  }
}

QString SessionFeedback::busyNote() { return QStringLiteral("送信処理中"); }

QString SessionFeedback::text(const SessionProgress& p) {
  switch (p.phase) {
    case Phase::Idle:
      return {};
    case Phase::Handshake:
      return QStringLiteral("応答待ち あと%1秒").arg(Seconds(p.TicksLeft()));
    case Phase::Sending:
      return QStringLiteral("送信 %1/%2 バイト").arg(p.done).arg(p.total);
    case Phase::Receiving:
      return QStringLiteral("受信 %1 バイト").arg(p.done);
    case Phase::Waiting:
      return QStringLiteral("待機 あと%1秒").arg(Seconds(p.TicksLeft()));
  }
  return {};
}

void SessionFeedback::update() {
  const SessionProgress progress = form_.Engine.Progress();
  // The pages other than the operation page are built after the first paint.
  findSenders();
  showBusy(form_.Engine.SessionBusy());
  // After the bar: the end of a session hides it before "完了" takes its place.
  showProgress(progress);
  if (form_.DoneCount != doneSeen_) {
    doneSeen_ = form_.DoneCount;
    showDone();
  }
}

void SessionFeedback::showProgress(const SessionProgress& progress) {
  if (progress == shown_) return;
  shown_ = progress;
  if (progress.phase == Phase::Idle) {
    spokenPhase_ = Phase::Idle;
    bar_->hide();
    statusLine_->setContentsMargins(0, 0, 0, 0);
    return;
  }
  // Waits count down: the bar empties as the time-out nears.
  const bool countdown = progress.phase == Phase::Handshake || progress.phase == Phase::Waiting;
  bar_->setRange(0, std::max(progress.total, 1));
  bar_->setValue(countdown ? progress.TicksLeft() : progress.done);
  const QString shown = text(progress);
  bar_->setFormat(shown);
  // A reader hears each change of the description: it follows the bar at a
  // pace one can listen to (a second of a wait, a tenth of a transfer), and
  // at once when the phase changes.
  const int value = countdown ? progress.TicksLeft() : progress.done;
  const int step = countdown ? 10 : std::max(1, progress.total / 10);
  if (progress.phase != spokenPhase_ || std::abs(value - spokenValue_) >= step) {
    spokenPhase_ = progress.phase;
    spokenValue_ = value;
    bar_->setAccessibleDescription(shown);
  }
  // A session that starts ends what the last one's "完了" said.
  hideDone();
  if (bar_->isHidden()) {
    place();
    bar_->show();
  }
}

void SessionFeedback::showDone() {
  // In the bar's place, the status line's text left as it is.
  const QRect line = statusLine_->rect();
  const int width = std::min(done_->fontMetrics().horizontalAdvance(done_->text()) + kBarPadding, line.width() / 2);
  done_->setGeometry(line.width() - width - kBarMargin, kBarMargin, width, line.height() - 2 * kBarMargin);
  done_->show();
  done_->raise();
  statusLine_->setContentsMargins(0, 0, width + 2 * kBarMargin, 0);
  doneTimer_->start();
  // A label that appears is not read out; a new name of the status bar is.
  const QString message = statusLine_->text();
  statusLine_->setAccessibleName(message.isEmpty() ? done_->text() : message + QLatin1Char(' ') + done_->text());
}

void SessionFeedback::hideDone() {
  doneTimer_->stop();
  if (done_->isHidden()) return;
  done_->hide();
  // The status bar is named by its message alone again (unless a new message named it already).
  if (statusLine_->accessibleName() != statusLine_->text()) statusLine_->setAccessibleName(statusLine_->text());
  if (bar_->isHidden()) statusLine_->setContentsMargins(0, 0, 0, 0);
}

void SessionFeedback::place() {
  const QFontMetrics metrics = bar_->fontMetrics();
  int width = 0;
  for (const SessionProgress& longest : {SessionProgress{Phase::Sending, 1200, 1200},
                                         SessionProgress{Phase::Handshake, 0, 51},
                                         SessionProgress{Phase::Receiving, 3000, 3000}})
    width = std::max(width, metrics.horizontalAdvance(text(longest)));
  const QRect line = statusLine_->rect();
  width = std::min(width + kBarPadding, line.width() / 2);
  bar_->setGeometry(line.width() - width - kBarMargin, kBarMargin, width, line.height() - 2 * kBarMargin);
  // The status text keeps clear of the bar.
  statusLine_->setContentsMargins(0, 0, width + 2 * kBarMargin, 0);
}

void SessionFeedback::showBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  for (const QPointer<QAbstractButton>& button : senders_)
    if (button) showBusyOn(button, busy);
}

void SessionFeedback::showBusyOn(QAbstractButton* button, bool busy) {
  // Still enabled: a press is taken and refused with the busy message.
  if (busy) {
    button->setCursor(Qt::BusyCursor);
    const QString hint = button->toolTip();
    button->setAccessibleDescription(hint.isEmpty() ? busyNote() : hint + QStringLiteral("（") + busyNote() + QStringLiteral("）"));
  } else {
    button->unsetCursor();
    // Empty again: the description is the hint once more.
    button->setAccessibleDescription(QString());
  }
}

}  // namespace zecon::gui
