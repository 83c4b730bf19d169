// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "Accessibility.h"
#include "Binders.h"
#include "DataPage.h"
#include "DesignScale.h"
#include "DevicePage.h"
#include "EnvironmentPage.h"
#include "Fonts.h"
#include "OperationPage.h"
#include "PictureButton.h"
#include "QtText.h"
#include "SessionFeedback.h"
#include "StatusLine.h"
#include "TimerPage.h"
#include "form/shell/Menu.h"

namespace zecon::gui {
namespace {

// The client area of the design: the notebook above the status line.
constexpr int kClientWidth = 497;
constexpr int kClientHeight = 333;
constexpr QRect kNotebook(0, 0, 497, 305);
constexpr QRect kMsgOut(0, 306, 497, 27);
// The tabs' own font: "System", 13 pixels high.
const TFont kTabFont{"System", 0, 13};

// The application's font is made Japanese before the window exists: a
// widget that already exists learns of it only from an event handled later,
// and the menu bar would be laid out first in the old font, then again.
// So are the accessibility interfaces, which Qt keeps once it has made one.
QWidget* BeforeTheWindow(QWidget* parent) {
  UseJapaneseApplicationFont();
  InstallAccessibility();
  return parent;
}

// The first local file among what is dragged; empty when there is none.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) return url.toLocalFile();
  return {};
}

}  // namespace

MainWindow::MainWindow(TZeControll& form, QWidget* parent, PageBuild otherPages)
    // A window of fixed size has nothing to maximize.
    : QMainWindow(BeforeTheWindow(parent), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                               Qt::WindowCloseButtonHint),
      form_(form),
      link_(form),
      tick_(new QTimer(this)) {
  setObjectName(QString::fromStdString(form.ZeControll.Name()));
  setWindowIcon(PictureIcon(QStringLiteral("zecon")));
  setAcceptDrops(true);

  buildMenu();

  // The client area holds the form's font; the menu bar keeps the application's.
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Client"));
  setCentralWidget(client_);
  // Set before the pages exist, so that no widget is built in another font first.
  client_->setFont(ToQFont(form.Font.Font()));
  buildNotebook(client_, otherPages);

  msgOut_ = new StatusLine(client_);
  SetDesignGeometry(msgOut_, kMsgOut);
  msgOut_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  msgOut_->setIndent(4);
  msgOut_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  BindLabel(link_, msgOut_, form.MsgOut);
  // Its name is the message it shows; its description is its hint (why a port
  // failed to open) when it has one, else what it is.
  link_.Bind(form.MsgOut, [this] {
    const QString hint = ToQt(form_.MsgOut.Hint());
    // Set only when it changes: each set is told to readers with the message.
    const QString description = hint.isEmpty() ? QStringLiteral("状態") : hint;
    if (msgOut_->accessibleDescription() != description) msgOut_->setAccessibleDescription(description);
  });
  feedback_ = new SessionFeedback(form, msgOut_, client_);

  link_.Bind(form.ZeControll, [this] { setWindowTitle(ToQt(form_.ZeControll.Caption())); });
  link_.Bind(form.Font, [this] { applyFont(); });
  link_.Bind(form.Timer, [this] { applyTimer(); });
  link_.afterSync = [this] { afterSync(); };

  tick_->setObjectName(QString::fromStdString(form.Timer.Name()));
  tick_->setTimerType(Qt::PreciseTimer);
  connect(tick_, &QTimer::timeout, this, [this] { link_.Forward([this] { form_.TimerInt(); }); });

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { link_.Forward([this] { form_.PageHelp(); }); });
  // The form ends the press modes only on the operation page; elsewhere the key does nothing.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setObjectName(QStringLiteral("EscapeShortcut"));
  connect(escape, &QShortcut::activated, this, [this] { link_.Forward([this] { form_.OperationPageEscape(); }); });

  link_.Sync();
  // A fixed window of the design's size, in the middle of the screen.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
}

void MainWindow::showEvent(QShowEvent* event) {
  // Centred when it first shows, at the size the settings' font gave it.
  if (!centred_ && !event->spontaneous()) {
    centred_ = true;
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QMainWindow::showEvent(event);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QHash<QString, QMenu*> menus;
  for (const TMenuItem& item : MainMenu1()) {
    const QString name = QString::fromStdString(item.Name);
    const QString caption = ToQt(item.Caption);
    if (item.Parent.empty()) {
      QMenu* menu = bar->addMenu(caption);
      menu->setObjectName(name);
      menu->menuAction()->setObjectName(name);
      menus.insert(name, menu);
      continue;
    }
    QMenu* menu = menus.value(QString::fromStdString(item.Parent));
    if (!menu) continue;
    if (item.IsSeparator()) {
      QAction* separator = menu->addSeparator();
      separator->setObjectName(name);
      if (item.RecentIndex >= 0) recentEnd_ = separator;
      continue;
    }
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (item.RecentIndex >= 0) {
      if (recentItems_.size() <= static_cast<std::size_t>(item.RecentIndex))
        recentItems_.resize(static_cast<std::size_t>(item.RecentIndex) + 1, nullptr);
      recentItems_[static_cast<std::size_t>(item.RecentIndex)] = action;
    }
    // Shown beside the caption, and taken anywhere in the window; a key the
    // window takes itself only while the menu is open, so that the two never clash.
    if (!item.Shortcut.empty()) {
      action->setShortcut(QKeySequence(QString::fromStdString(item.Shortcut), QKeySequence::PortableText));
      if (item.KeyTakenByWindow) action->setShortcutContext(Qt::WidgetShortcut);
    }
    if (item.OnClick) {
      connect(action, &QAction::triggered, this, [this, name = item.Name] {
        ClickMenuItem(form_, name);
        link_.Sync();
      });
    }
  }
  showRecentFiles();
}

void MainWindow::showRecentFiles() {
  if (recentShown_ == form_.RecentFiles && !recentShown_.empty()) return;
  recentShown_ = form_.RecentFiles;
  for (std::size_t i = 0; i < recentItems_.size(); ++i) {
    QAction* action = recentItems_[i];
    if (action == nullptr) continue;
    const bool shown = i < recentShown_.size();
    action->setVisible(shown);
    if (!shown) continue;
    // The file system's bytes; an "&" in the name is no access key.
    const QString path = QFile::decodeName(QByteArray::fromStdString(recentShown_[i]));
    QString text = path;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
    action->setToolTip(path);
    action->setStatusTip(path);
  }
  if (recentEnd_ != nullptr) recentEnd_->setVisible(!recentShown_.empty());
}

void MainWindow::openFile(const QString& path) {
  if (path.isEmpty() || finished_) return;
  // Handed over while a box or dialog waits for an answer, the form is in
  // the middle of a command: the file waits until it is answered.
  if (QApplication::activeModalWidget() != nullptr) {
    constexpr int kRetryMs = 250;
    QTimer::singleShot(kRetryMs, this, [this, path] { openFile(path); });
    return;
  }
  const std::string name = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  link_.Forward([this, &name] { form_.OpenNamedFile(name); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString file = DraggedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  // Opened once the drop has ended: the open may ask or show an error box,
  // which must not run inside the drag's own handling.
  QTimer::singleShot(0, this, [this, file] { openFile(file); });
}

void MainWindow::buildNotebook(QWidget* client, PageBuild otherPages) {
  notebook_ = new QTabWidget(client);
  notebook_->setObjectName(QString::fromStdString(form_.TabbedNotebook1.Name()));
  SetDesignGeometry(notebook_, kNotebook);
  notebook_->setUsesScrollButtons(false);
  notebook_->tabBar()->setFont(ToQFont(kTabFont));
  notebook_->tabBar()->setExpanding(false);
  // The tab row is the notebook's stop; the notebook itself would be a
  // second one that a reader announces as a nameless filler.
  // (Qt passes the policy on to its focus proxy, the tab row, which keeps its own.)
  const Qt::FocusPolicy tabRow = notebook_->tabBar()->focusPolicy();
  notebook_->setFocusPolicy(Qt::NoFocus);
  notebook_->tabBar()->setFocusPolicy(tabRow);
  // Built inside the notebook, so that the pages are laid out once, in the
  // window's font, not first in the desktop's.
  notebook_->addTab(new OperationPage(link_, notebook_), QString());
  std::vector<NotebookPage*> others;
  others.push_back(new TimerPage(link_, notebook_, otherPages));
  others.push_back(new DataPage(link_, notebook_, otherPages));
  others.push_back(new DevicePage(link_, notebook_, otherPages));
  others.push_back(new EnvironmentPage(link_, notebook_, otherPages));
  for (NotebookPage* page : others) notebook_->addTab(page, QString());
  if (otherPages == PageBuild::kLater) BuildAfterFirstPaint(this, std::move(others));

  link_.Bind(form_.TabbedNotebook1, [this] {
    const QSignalBlocker block(notebook_);
    const std::vector<std::string>& pages = form_.TabbedNotebook1.Pages();
    for (int i = 0; i < notebook_->count(); ++i)
      notebook_->setTabText(i, i < static_cast<int>(pages.size()) ? ToQt(pages[i]) : QString());
    notebook_->setCurrentIndex(form_.TabbedNotebook1.PageIndex());
  });
  // The model's SetPage runs NotebookChange while the old page is current.
  connect(notebook_, &QTabWidget::currentChanged, this, [this](int index) {
    if (link_.Syncing()) return;
    link_.Forward([this, index] { form_.TabbedNotebook1.SetPage(index); });
  });
}

void MainWindow::applyFont() {
  const QFont font = ToQFont(form_.Font.Font());
  if (client_->font() == font && scale_ != 0) return;
  client_->setFont(font);
  const double scale = DesignScale(font);
  // The design's places at the design font; in proportion with a larger one.
  client_->setFixedSize(QSize(kClientWidth, kClientHeight) * scale);
  // Every widget was placed at the design's scale; a start at the design font has nothing to move.
  if (scale != 1.0 || (scale_ != 0 && scale_ != 1.0)) ApplyDesignScale(client_, scale);
  scale_ = scale;
  // A window that grew while shown stays on its screen, as far as it fits.
  if (isVisible()) {
    adjustSize();
    if (QScreen* screen = this->screen()) {
      const QRect room = screen->availableGeometry();
      const QRect frame = frameGeometry();
      const int x = std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width()));
      const int y = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height()));
      if (QPoint(x, y) != frame.topLeft()) move(x, y);
    }
  }
}

void MainWindow::applyTimer() {
  // As on the old platform, any change of the timer's settings restarts it.
  if (form_.Timer.Enabled() && form_.Timer.Interval() > 0 && !finished_)
    tick_->start(form_.Timer.Interval());
  else
    tick_->stop();
}

void MainWindow::afterSync() {
  if (feedback_) feedback_->update();
  showRecentFiles();
  if (form_.CloseRequested && !closing_) {
    form_.CloseRequested = false;
    close();
  }
}

void MainWindow::finish() {
  if (finished_) return;
  finished_ = true;
  // No tick may run a session pass while the save question is open.
  tick_->stop();
  link_.Forward([this] { form_.PutParam(); });
}

bool MainWindow::endWithoutQuestion() {
  finished_ = true;
  tick_->stop();
  std::string failures;
  link_.Forward([this, &failures] { failures = form_.EndWithoutQuestion(); });
  // No one is there to read a box: the terminal or the session's log may be.
  if (!failures.empty()) qWarning("zecon: %s", qPrintable(ToQt(failures)));
  return failures.empty();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  closing_ = true;
  finish();
  event->accept();
  QMainWindow::closeEvent(event);
  Q_EMIT closed();
}

}  // namespace zecon::gui
