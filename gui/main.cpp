// SPDX-License-Identifier: GPL-3.0-or-later
// zecon: the ZEKU-17 learning remote-control controller.
//   zecon [FILE]           COM1..COM5 are the devices named in ZeCon.ini [Ports];
//                          FILE, a registry file, is opened in place of the last one
//   zecon --simulator      every COM port leads to a zeku17-sim started for this run
//   --sim-arg ARG          passes ARG on to the simulator (repeatable)
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <cstring>
#include <memory>

#include "EndSignals.h"
#include "EnvironmentPage.h"
#include "MainWindow.h"
#include "QtJapanese.h"
#include "QtPlatform.h"
#include "SimulatorProcess.h"
#include "SingleInstance.h"
#include "WindowStyle.h"
#include "form/shell/TZeControll.h"
#include "core/settings/PortPaths.h"
#include "core/settings/ProfileFile.h"

namespace {

// The status of an end by a signal that could not keep the settings or the
// unsaved changes.
constexpr int kExitNotKept = 3;

// --help and --version print a text and need no window.
bool AsksForText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // The simulator's own options are its business.
    if (std::strcmp(argv[i], "--sim-arg") == 0) {
      ++i;
      continue;
    }
    for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
      if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

// Where Qt would find no display, it aborts with a message about its
// platform plugins; this says what is missing instead.
bool HasDisplay(int argc, char** argv) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!qEnvironmentVariableIsEmpty(variable)) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("ZeCon"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZECON_VERSION_TEXT));
  // The installed desktop entry, which names the window's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zecon.ZeCon"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("ZEKU-17 learning remote-control controller"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption simulatorOption(
      QStringLiteral("simulator"), QStringLiteral("Route every COM port to a zeku17-sim started for this run."));
  const QCommandLineOption simArgOption(QStringLiteral("sim-arg"),
                                        QStringLiteral("Pass ARG on to the simulator (repeatable)."),
                                        QStringLiteral("ARG"));
  parser.addOption(simulatorOption);
  parser.addOption(simArgOption);
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A registry file to open."),
                               QStringLiteral("[FILE]"));

  if (AsksForText(argc, argv)) {
    const QCoreApplication text(argc, argv);
    parser.process(text);  // prints the text and ends the program
    return 0;
  }
  if (!HasDisplay(argc, argv)) {
    std::fprintf(stderr,
                 "zecon: the window needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set\n"
                 "       (run it in a desktop session, over ssh -X, or under xvfb-run)\n");
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // The window's own texts are Japanese whatever the locale, and Qt's with
  // them; a mistake on the command line is told in the locale's language, as
  // --help is, so Qt's Japanese comes in before the parse only where the
  // locale is Japanese.
  const bool japaneseLocale = QLocale::system().language() == QLocale::Japanese;
  if (japaneseLocale) zecon::gui::InstallQtJapanese(app);
  parser.process(app);
  if (!japaneseLocale) zecon::gui::InstallQtJapanese(app);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    std::fprintf(stderr, "zecon: one registry file at a time (%lld were named)\n",
                 static_cast<long long>(files.size()));
    return 2;
  }
  // Absolute, so that a running ZeCon started elsewhere finds it too.
  const QString file = files.isEmpty() ? QString() : QFileInfo(files.front()).absoluteFilePath();
  zecon::gui::InstallWindowStyle();
  // A logout or Ctrl-C ends the window as closing it does, without a
  // question; one that comes during the start is taken once the form is
  // made, in the first event loop that runs (a box of the start included).
  zecon::gui::EndSignals endSignals;

  // A second start for the same settings brings the running window forward instead.
  zecon::gui::SingleInstance instance(
      zecon::gui::SingleInstance::nameFor(QFile::decodeName(zecon::DefaultProfilePath().c_str())));
  // The running one opens the file named here.
  instance.setFileToOpen(QFile::encodeName(file));
  if (const auto start = instance.start(); start != zecon::gui::SingleInstance::Start::First)
    return zecon::gui::EndLaterStart(start);

  zecon::ProfileFile profile(zecon::DefaultProfilePath());

  std::unique_ptr<zecon::gui::SimulatorProcess> simulator;
  zecon::PosixSerialPort::Resolver resolver = zecon::PortSettingsOf(profile);
  if (parser.isSet(simulatorOption) || !parser.values(simArgOption).isEmpty()) {
    const QString program = zecon::gui::SimulatorProcess::Find();
    if (program.isEmpty()) {
      std::fprintf(stderr, "zecon: zeku17-sim is neither next to zecon, nor in $ZECON_SIM, nor on PATH\n");
      return 2;
    }
    simulator = std::make_unique<zecon::gui::SimulatorProcess>();
    QString error;
    if (!simulator->Start(program, parser.values(simArgOption), error)) {
      std::fprintf(stderr, "zecon: %s\n", qPrintable(error));
      return 2;
    }
    // Every port leads to the simulator, with the handshake its settings give.
    resolver = [sim = simulator.get(), &profile](const std::string& comName) {
      return zecon::TPortSettings(sim->DevicePath(comName), zecon::PortHandshake(profile, comName));
    };
  }

  zecon::gui::QtPlatform platform(std::move(resolver));
  zecon::TZeControll form(platform, profile);
  // The pages that do not show at start are built once the window has painted.
  zecon::gui::MainWindow window(form, nullptr, zecon::gui::PageBuild::kLater);
  platform.setWindow(&window);
  QObject::connect(&window, &zecon::gui::MainWindow::closed, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  if (simulator) {
    simulator->ReportEndTo(window.link());
    if (auto* environment = window.findChild<zecon::gui::EnvironmentPage*>())
      environment->setSimulator([sim = simulator.get()](const std::string& com) { return sim->DevicePath(com); });
  }
  QObject::connect(&instance, &zecon::gui::SingleInstance::activationRequested, &window,
                   [&window] { zecon::gui::BringToFront(&window); });
  QObject::connect(&instance, &zecon::gui::SingleInstance::openRequested, &window,
                   [&window](const QByteArray& named) { window.openFile(QFile::decodeName(named)); });

  // OnCreate: the settings and the last registry, before the window is shown.
  window.link().Forward([&form] { form.GetParam(); });
  // What an end by a signal could not keep is said (standard error), and the
  // status tells the session or the service manager that something was lost;
  // a second signal does not take that back.
  int endStatus = 0;
  bool ended = false;
  QObject::connect(&endSignals, &zecon::gui::EndSignals::received, &window, [&window, &endStatus, &ended] {
    if (!window.endWithoutQuestion()) endStatus = kExitNotKept;
    ended = true;
    // Every event loop ends, a dialog's too, and no new one starts.
    QCoreApplication::exit(endStatus);
  });
  // From here on, so that a box of the start (a file that cannot be read,
  // the offer of recovery copies) that nobody answers does not hold the end
  // up for ever.
  endSignals.listen();
  // A file named on the command line (the desktop's %f) replaces the last
  // one, before the offer of recovery copies, which may in turn replace it.
  window.openFile(file);
  if (!ended) window.show();
  // Then, over the window, what an earlier run could not save or finish writing.
  if (!ended) window.link().Forward([&form] { form.OfferRecoveryCopies(); });

  // An end during the start has ended every loop already; exec() would start
  // a new one that nothing ends.
  const int status = ended ? endStatus : QApplication::exec();
  // The window is still there for the save question, however the loop ended
  // (after an end by a signal, the question was not asked and is not now).
  window.finish();
  return status;
}
