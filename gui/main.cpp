// zecon: the ZEKU-17 learning remote-control controller.
//   zecon                  COM1..COM5 are the devices named in ZeCon.ini [Ports]
//   zecon --simulator      every COM port leads to a zeku17-sim started for this run
//   --sim-arg ARG          passes ARG on to the simulator (repeatable)
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "QtTranslations.h"
#include "SimulatorProcess.h"
#include "app/TZeControll.h"
#include "settings/PortPaths.h"
#include "settings/ProfileFile.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZeCon"));
  QApplication::setApplicationVersion(QStringLiteral(ZECON_VERSION_TEXT));
  // The installed desktop entry (packaging/), which names the window's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zecon.ZeCon"));
  QApplication::setQuitOnLastWindowClosed(false);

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
  parser.process(app);
  // After the command line, so that --help stays in the terminal's English.
  zecon::gui::InstallQtTranslations(app);

  zecon::ProfileFile profile(zecon::DefaultProfilePath());

  std::unique_ptr<zecon::gui::SimulatorProcess> simulator;
  zecon::PosixSerialPort::Resolver resolver = zecon::PortPaths(profile);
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
    const std::string pty = simulator->PtyPath().toStdString();
    resolver = [pty](const std::string& comName) {
      return zecon::DefaultDevicePath(comName).empty() ? std::string() : pty;
    };
  }

  zecon::gui::QtPlatform platform(std::move(resolver));
  zecon::TZeControll form(platform, profile);
  zecon::gui::MainWindow window(form);
  platform.setWindow(&window);
  QObject::connect(&window, &zecon::gui::MainWindow::closed, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);

  // OnCreate: the settings and the last registry, before the window is shown.
  window.link().Forward([&form] { form.GetParam(); });
  window.show();

  const int status = QApplication::exec();
  // The window is still there for the save question, however the loop ended.
  window.finish();
  return status;
}
