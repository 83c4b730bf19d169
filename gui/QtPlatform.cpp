// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>

#include "AboutBox.h"
#include "Fonts.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "QtText.h"
#include "SignalPlotWindow.h"
#include "core/registry/RegistryFile.h"
#include "core/text/Cp932.h"

namespace zecon::gui {
namespace {

// A message box sizes itself to its text and leaves a caption 50 pixels
// beside it, which the title bar's icon and buttons take: a caption longer
// than the text would be cut.
void WidenForCaption(QMessageBox& box) {
  constexpr int kTitleBarButtons = 120;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int need = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
  // The spacer is 0 high and sits in a new last row across all columns, so it adds width only. A
  // caption 200 pixels wide asks for 320, and a box already wider than that keeps its size. The
  // grid owns the item.
  grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// The frame is centred, not the inside, in the area that panels leave free; with no screen the
// widget stays where it is.
void CentreOnScreen(QWidget* widget) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
  }
}

}  // namespace

// Parts are read in pairs of caption and patterns, so a last caption without patterns is dropped:
// "A|*.a|B" gives "A (*.a)". An empty filter gives an empty string.
QString QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i].trimmed();
    // Qt shows the patterns itself, in parentheses after the caption.
    if (const qsizetype open = caption.indexOf(QLatin1Char('(')); open > 0) caption = caption.left(open).trimmed();
    QStringList patterns;
    for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      pattern = pattern.trimmed();
      // As a plain wildcard "*.*" would leave out names without a dot.
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
      if (!patterns.contains(pattern)) patterns.append(pattern);
      // A pattern already in lower case is not listed twice: "*.TXT;*.txt" gives "*.TXT *.txt".
      const QString lower = pattern.toLower();
      if (!patterns.contains(lower)) patterns.append(lower);
    }
    // Both values go in by one call, so a "%2" inside a caption is not taken for a place to fill.
    filters.append(QStringLiteral("%1 (%2)").arg(caption, patterns.join(QLatin1Char(' '))));
  }
  return filters.join(QStringLiteral(";;"));
}

QtPlatform::QtPlatform(PosixSerialPort::Resolver resolver)
    : serial_(std::move(resolver), DefaultLockFolders()) {}

// The help window is made without a parent, so nothing else deletes it. A QPointer reads null once
// its object is gone, and deleting null does nothing.
QtPlatform::~QtPlatform() {
  delete help_.data();
  delete about_.data();
}

// These are null until the window is first asked for, and again after it is deleted.
HelpWindow* QtPlatform::helpWindow() const { return help_; }
AboutBox* QtPlatform::aboutBox() const { return about_; }
SignalPlotWindow* QtPlatform::signalPlotWindow() const { return plot_; }

void QtPlatform::setWindow(QWidget* window) { window_ = window; }

TMsgAnswer QtPlatform::MessageBox(const std::string& text, const std::string& caption,
                                  TMsgButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, ToQt(caption), ToQt(text), QMessageBox::NoButton, window_);
  // Otherwise Qt would guess, and text that looks like HTML would lose its tags.
  box.setTextFormat(Qt::PlainText);
  WidenForCaption(box);
  switch (buttons) {
    case TMsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case TMsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      break;
    case TMsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case TMsgButtons::YesNoCancel:
      // The answer that changes nothing is the one Enter and Escape give.
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // exec() runs its own event loop, so timers and other events are still handled while the box
  // waits.
  const int answer = box.exec();
  switch (answer) {
    case QMessageBox::Yes:
      return TMsgAnswer::Yes;
    case QMessageBox::No:
      return TMsgAnswer::No;
    case QMessageBox::Cancel:
      return TMsgAnswer::Cancel;
    case QMessageBox::Ok:
      return TMsgAnswer::Ok;
    default:
      // Closed by Escape or the window's close button.
      if (buttons == TMsgButtons::YesNo) return TMsgAnswer::No;
      if (buttons == TMsgButtons::OkCancel || buttons == TMsgButtons::YesNoCancel) return TMsgAnswer::Cancel;
      return TMsgAnswer::Ok;
  }
}

std::optional<std::string> QtPlatform::FileDialog(const TFileDialogRequest& request, bool save) {
  // File names are the file system's bytes, not CP932.
  // A pattern such as "*.txt" names no file; any other name, "?" and all, does.
  QString start;
  // With a pattern the start stays empty, and Qt chooses the folder itself.
  if (!NamesNoFile(request.FileName)) start = QFile::decodeName(QByteArray::fromStdString(request.FileName));
  const QString filter = QtFileFilter(ToQt(request.Filter));
  const QString title = ToQt(request.Title);
  // The save dialog asks before an existing file is replaced; the open dialog accepts only a file
  // that exists.
  const QString chosen = save ? QFileDialog::getSaveFileName(window_, title, start, filter)
                              : QFileDialog::getOpenFileName(window_, title, start, filter);
  if (chosen.isEmpty()) return std::nullopt;
  // The inverse of decodeName above, so that the caller gets the file system's bytes back.
  return QFile::encodeName(QDir::toNativeSeparators(chosen)).toStdString();
}

std::optional<std::string> QtPlatform::OpenFileDialog(const TFileDialogRequest& request) {
  return FileDialog(request, false);
}

std::optional<std::string> QtPlatform::SaveFileDialog(const TFileDialogRequest& request) {
  return FileDialog(request, true);
}

std::optional<TFont> QtPlatform::FontDialog(const TFont& initial) {
  bool ok = false;
  // On Cancel getFont returns the initial font, so only the flag tells a cancel from an unchanged
  // choice.
  const QFont font = QFontDialog::getFont(&ok, ToQFont(initial), window_);
  if (!ok) return std::nullopt;
  return FromQFont(font);
}

void QtPlatform::Beep() { QApplication::beep(); }

void QtPlatform::Help(const std::string& helpFile, int context) {
  if (!help_) help_ = new HelpWindow();
  // The page is chosen before the window shows; on failure a window already open stays as it is.
  if (!help_->showContext(context)) {
    QMessageBox::warning(window_, QStringLiteral("ヘルプ"),
                         QStringLiteral("ヘルプファイル %1 を開けません").arg(ToQt(helpFile)));
    return;
  }
  // Beside the main window, not over it, each time it opens; placed once
  // shown, when its frame has its size.
  const bool opening = !help_->isVisible();
  help_->show();
  if (opening && window_) {
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect frame = help_->frameGeometry();
      const QRect place = BesideWindow(window_->frameGeometry(), frame.size(), screen->availableGeometry());
      // The place is for the frame, but resize() takes the inside width. With a frame of 810
      // around 800 and a place of 700, the inside becomes 800 - 110 = 690. move() takes the
      // frame's corner, so it needs no such correction.
      help_->resize(help_->width() - (frame.width() - place.width()), help_->height());
      help_->move(place.topLeft());
    }
  }
  // A help window already open may lie behind others.
  help_->raise();
  help_->activateWindow();
}

void QtPlatform::ShowAbout() {
  if (!about_) about_ = new AboutBox(window_);
  CentreOnScreen(about_);
  about_->exec();
}

void QtPlatform::ShowSignalPlot() {
  if (!plot_) {
    // It follows the form through the main window's link, and goes with it.
    auto* main = qobject_cast<MainWindow*>(window_.data());
    if (!main) return;
    plot_ = new SignalPlotWindow(main->link(), main);
  }
  // Reached only with a plot window; without a MainWindow set by setWindow the request ends
  // quietly above.
  plot_->present();
}

void QtPlatform::ShowException(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), ToQt(text), QMessageBox::Ok,
                  window_);
  box.setTextFormat(Qt::PlainText);
  WidenForCaption(box);
  box.exec();
}

std::string QtPlatform::SerialOpenFailure() {
  // Error 0 means there is no failure to tell, which the caller sees as an empty string; otherwise
  // the text goes back as CP932.
  if (serial_.LastOpenFailure().Error == 0) return {};
  return Sjis(OpenFailureText(serial_.LastOpenFailure()));
}

}  // namespace zecon::gui
