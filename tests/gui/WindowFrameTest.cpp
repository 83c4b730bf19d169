// SPDX-License-Identifier: GPL-3.0-or-later
// What surrounds the window's own controls: Qt's dialogs in Japanese, message
// boxes as wide as their caption, no maximize button on a window of fixed
// size, the help viewer beside the window and closed by Escape, and the
// program's --help and --version without a display.
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QTimer>

#include "HelpWindow.h"
#include "MainWindow.h"
#include "QtJapanese.h"
#include "QtPlatform.h"
#include "gui/WindowFixture.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using gui::MainWindow;

// Checks the window's frame and dialogs in this process, and the program's command line by running
// it as a child process. The dialog tests go through WhileModal, which inspects a box from inside
// its own event loop and then presses a button, so the blocking call returns and its answer can be
// compared. The placement test needs no window, as it calls BesideWindow with plain rectangles.
// The child process tests set up the environment first, because display and language are taken
// from there, and then compare exit code and output.
class WindowFrameTest : public WindowFixture {
 protected:
  // Runs `inspect` on the modal box that `open` shows, then closes it with `answer`.
  static void WhileModal(const std::function<void()>& open, const std::function<void(QMessageBox&)>& inspect,
                         QMessageBox::StandardButton answer) {
    // Stays false if open returns without the timer having run, so a box that never appeared fails
    // the test instead of skipping its checks.
    bool seen = false;
    // Queued before open is called, because open blocks until the box is closed. The timer fires
    // in the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      inspect(*box);
      // The click ends the modal loop, and only then does open return with its answer.
      box->button(answer)->click();
    });
    open();
    EXPECT_TRUE(seen);
  }
};

TEST_F(WindowFrameTest, QtsOwnTextsAreJapaneseAndAMessageBoxIsAsWideAsItsCaption) {
  ASSERT_TRUE(gui::InstallQtJapanese(GuiApp())) << "qt6-translations-l10n is missing (tools/install-deps)";
  // Built after the translation is installed, since the buttons get their texts when they are
  // created. It is never shown.
  QMessageBox plain(QMessageBox::NoIcon, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_TRUE(plain.button(QMessageBox::Yes)->text().contains(QStringLiteral("はい")))
      << plain.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(plain.button(QMessageBox::No)->text().contains(QStringLiteral("いいえ")));
  EXPECT_TRUE(plain.button(QMessageBox::Cancel)->text().contains(QStringLiteral("キャンセル")));
  // translate returns the source text when it finds no translation, so a different text proves
  // that one was found.
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  EXPECT_NE(QCoreApplication::translate("QFontDialog", "Select Font"), QStringLiteral("Select Font"));

  // A short question under a long caption.
  const std::string caption =
      "ZEKU-17学習リモコンコントローラー：登録データが変更されています。保存しますか？";
  // Ok is not among the buttons of a Yes/No box, so an answer that was never assigned cannot pass
  // for the expected No.
  TMsgAnswer answer = TMsgAnswer::Ok;
  WhileModal([&] { answer = platform.MessageBox(Sjis("保存?"), Sjis(caption), TMsgButtons::YesNo); },
             [&](QMessageBox& box) {
               // The title bar's icon and buttons take room beside the caption.
               EXPECT_GE(box.width(),
                         box.fontMetrics().horizontalAdvance(QString::fromStdString(caption)) + 100);
             },
             QMessageBox::No);
  EXPECT_EQ(answer, TMsgAnswer::No);
}

TEST_F(WindowFrameTest, AYesNoCancelBoxHasThreeAnswersAndEnterGivesTheOneThatChangesNothing) {
  for (auto [button, expected] : {std::pair{QMessageBox::Yes, TMsgAnswer::Yes},
                                  std::pair{QMessageBox::No, TMsgAnswer::No},
                                  std::pair{QMessageBox::Cancel, TMsgAnswer::Cancel}}) {
    TMsgAnswer answer = TMsgAnswer::Ok;
    WhileModal([&] { answer = platform.MessageBox(Sjis("上書きしますか？"), Sjis("保存"), TMsgButtons::YesNoCancel); },
               [&](QMessageBox& box) {
                 EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                 // Enter presses the default button, so a hasty Enter cancels rather than
                 // overwrites.
                 EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
                 EXPECT_EQ(box.windowTitle(), QStringLiteral("保存"));
               },
               button);
    EXPECT_EQ(answer, expected);
  }
}

TEST_F(WindowFrameTest, AFixedWindowHasNoMaximizeButton) {
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  // Equal limits leave no range to resize in, which is why a maximize button would have no use.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "its size is fixed";
}

TEST_F(WindowFrameTest, HelpOpensBesideTheWindowAndClosesWithEscape) {
  platform.Help("ZECON.HLP", 1000);
  gui::HelpWindow* help = platform.helpWindow();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->isVisible());
  const QRect screen = window->screen()->availableGeometry();
  // Frame geometries are compared, so title bars and borders count as part of both windows.
  EXPECT_EQ(help->frameGeometry(),
            gui::BesideWindow(window->frameGeometry(), help->frameGeometry().size(), screen));

  // The key goes to the text browser inside the help window, so Escape has to work from there and
  // not just on the window itself.
  QTest::keyClick(help->findChild<QWidget*>(QStringLiteral("HelpBrowser")), Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
}

TEST(BesideWindow, RightOfTheWindowElseLeftElseNarrowerElseAtTheScreensEdge) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize help(560, 480);
  struct Case {
    const char* what;
    QRect window;
    QRect expected;
  };
  // The expected places keep a gap of 8 beside the window. In the first case the left edge is 100
  // + 505 + 8 = 613; in the second the right side is too small, so it is 1300 - 8 - 560 = 732. In
  // the third neither side holds 560: the right has 1920 - 1408 = 512 and the left 492, so the
  // right wins and the width shrinks to 512. In the fifth the sides have only 292 and 212, so the
  // full width is kept and the window is covered. In the last the top becomes 1080 - 480 = 600.
  const Case cases[] = {
      {"room on the right", QRect(100, 100, 505, 400), QRect(613, 100, 560, 480)},
      {"room on the left only", QRect(1300, 200, 505, 400), QRect(732, 200, 560, 480)},
      {"narrower on the right, which has more room", QRect(500, 50, 900, 400), QRect(1408, 50, 512, 480)},
      {"narrower on the left, which has more room", QRect(500, 50, 1300, 400), QRect(0, 50, 492, 480)},
      {"too narrow either side: at the edge, over it", QRect(300, 50, 1400, 400), QRect(0, 50, 560, 480)},
      {"low on the screen: the top moves up", QRect(100, 900, 505, 170), QRect(613, 600, 560, 480)},
  };
  for (const Case& c : cases) {
    const QRect place = gui::BesideWindow(c.window, help, screen);
    EXPECT_EQ(place, c.expected) << c.what;
    EXPECT_TRUE(screen.contains(place)) << c.what;
    // Beside means not over it, wherever there is room for readable text.
    if (c.expected.width() != 560 || c.expected.x() != 0) { EXPECT_FALSE(place.intersects(c.window)) << c.what; }
  }
}

// The program itself, with neither a display nor Qt's offscreen platform.
QProcess* RunWithoutDisplay(const QStringList& arguments) {
  // The caller owns the process and must delete it; the test below holds it in a unique_ptr.
  auto* process = new QProcess;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too, since a value inherited from the test run, such as offscreen, would
  // let the window open without a display.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(variable));
  process->setProcessEnvironment(environment);
  process->start(QStringLiteral(ZECON_PROGRAM), arguments);
  process->waitForFinished(30000);
  return process;
}

TEST(ProgramWithoutDisplay, HelpAndVersionWorkAndTheWindowSaysWhatIsMissing) {
  GuiApp();
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* printed;
    bool onStdout;
  };
  // In the last case --help is the value of --sim-arg, not an option of the program, so no help is
  // printed and the start fails for want of a display.
  const Case cases[] = {
      {{QStringLiteral("--help")}, 0, "--simulator", true},
      {{QStringLiteral("-h")}, 0, "--sim-arg", true},
      {{QStringLiteral("--version")}, 0, "ZeCon ", true},
      {{}, 2, "graphical display", false},
      {{QStringLiteral("--simulator")}, 2, "graphical display", false},
      {{QStringLiteral("--sim-arg"), QStringLiteral("--help")}, 2, "graphical display", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QProcess> process(RunWithoutDisplay(c.arguments));
    const std::string args = c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << args;
    EXPECT_EQ(process->exitCode(), c.exitCode) << args;
    // Text that was asked for belongs on standard output and the complaint about the display on
    // standard error, so each case reads just the stream it expects.
    const QByteArray out = c.onStdout ? process->readAllStandardOutput() : process->readAllStandardError();
    EXPECT_TRUE(out.contains(c.printed)) << args << ": " << out.toStdString();
  }
}

// A mistake on the command line is told in the locale's language, as --help
// is: English under "C", Japanese (Qt's translation, where it is installed)
// under a Japanese locale.
TEST(ProgramCommandLine, AnUnknownOptionIsToldInTheLocalesLanguage) {
  GuiApp();
  // The Japanese case depends on this file: without it Qt falls back to its English text, and the
  // test expects that instead.
  const bool japaneseInstalled =
      QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm"));
  struct Case {
    const char* lang;
    const char* printed;
  };
  const Case cases[] = {
      {"C", "Unknown option 'bogus'"},
      {"en_GB.UTF-8", "Unknown option 'bogus'"},
      {"ja_JP.UTF-8", japaneseInstalled ? "'bogus' は未知のオプションです" : "Unknown option 'bogus'"},
  };
  for (const Case& c : cases) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG, so one left over from the test run would override
    // the language of the case.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZECON_PROGRAM), {QStringLiteral("--bogus")});
    ASSERT_TRUE(process.waitForFinished(30000)) << c.lang;
    // A mistake on the command line gives 1, which tells it apart from the 2 of a missing display.
    EXPECT_EQ(process.exitCode(), 1) << c.lang;
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.printed))) << c.lang << ": " << err.toStdString();
  }
}

}  // namespace
}  // namespace zecon::test
