// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP and SIGINT end the window as closing it does, without a
// question: the settings are written and a changed registry is kept as a
// recovery copy, in this test program's window and in a running zecon.
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <signal.h>
#include <unistd.h>

#include "EndSignals.h"
#include "SingleInstance.h"
#include "core/files/RecoveryCopies.h"
#include "gui/WindowFixture.h"
#include "support/Environment.h"
#include "support/Files.h"

namespace zecon::test {
namespace {

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

class EndSignalsTest : public WindowFixture {
 protected:
  StateFolder state;

  // A running zecon on the settings folder `config`, past the point where
  // its single-instance socket stands (the end signals are caught by then).
  void StartZecon(QProcess& zecon, const std::string& config, const QStringList& arguments = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(state.Path().string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    zecon.setProcessEnvironment(env);
    zecon.start(QStringLiteral(ZECON_PROGRAM), arguments);
    ASSERT_TRUE(zecon.waitForStarted());
    const QString name = gui::SingleInstance::nameFor(QString::fromStdString(config + "/ZeCon.ini"));
    const QString socket = gui::SingleInstance::socketPathFor(name);
    const bool up = WaitUntil([&] { return QFile::exists(socket) || zecon.state() == QProcess::NotRunning; });
    ASSERT_TRUE(up && zecon.state() == QProcess::Running) << zecon.readAllStandardError().toStdString();
  }

  // The signal sent, and zecon waited for; killed, and a failure, when it does not end.
  void EndWith(QProcess& zecon, int signalNumber) {
    ASSERT_EQ(::kill(static_cast<pid_t>(zecon.processId()), signalNumber), 0);
    if (!WaitUntil([&] { return zecon.state() == QProcess::NotRunning; })) {
      zecon.kill();
      zecon.waitForFinished();
      FAIL() << "zecon did not end";
    }
  }
};

TEST_F(EndSignalsTest, ASignalEndsTheWindowWithTheSettingsWrittenAndTheRegistryKept) {
  for (int signalNumber : kEndSignals) {
    SCOPED_TRACE(signalNumber);
    for (const TRecoveryEntry& entry : PendingRecoveryCopies()) DropRecoveryCopy(entry);
    std::filesystem::remove(profile.Path());
    form = std::make_unique<TZeControll>(platform, profile);
    window = std::make_unique<gui::MainWindow>(*form);
    window->show();
    form->EnvironmentPage.PortNum.SetItemIndex(1);
    form->OpenFileName = dir.File("registry.txt");
    form->DataPage.ListBox.Add("SONY TV2 1 CODE Power 10*");
    form->RegistryModified = 1;

    gui::EndSignals endSignals;
    QObject::connect(&endSignals, &gui::EndSignals::received, window.get(), [this] { window->endWithoutQuestion(); });
    endSignals.listen();
    ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
    ASSERT_TRUE(WaitUntil([&] { return window->finished(); }));

    EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 0), 2);
    const auto pending = PendingRecoveryCopies();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Kind, TRecoveryKind::Unsaved);
    EXPECT_EQ(pending[0].FileName, dir.File("registry.txt"));
    EXPECT_EQ(RecoveryCopyContents(pending[0]), "SONY TV2 1 CODE Power 10*\r\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("registry.txt"))));
    // The close that follows asks nothing and writes nothing more.
    window->finish();
    EXPECT_EQ(PendingRecoveryCopies().size(), 1u);
  }
}

// What cannot be kept makes the end no success, for the caller's status.
TEST_F(EndSignalsTest, AnEndThatCannotKeepTheUnsavedChangesIsNoSuccess) {
  form->OpenFileName = dir.File("registry.txt");
  form->DataPage.ListBox.Add("SONY TV2 1 CODE Power 10*");
  form->RegistryModified = 1;
  // A state folder that cannot be made: a file stands where it would be.
  WriteBytes((state.Path() / "zecon").string(), "");
  EXPECT_FALSE(window->endWithoutQuestion());
  EXPECT_TRUE(window->finished());
}

#ifdef ZECON_PROGRAM

// A running zecon told to end by each signal: it ends normally, and the
// settings file holds what its exit writes.
TEST_F(EndSignalsTest, ARunningZeconToldToEndWritesItsSettings) {
  for (int signalNumber : kEndSignals) {
    SCOPED_TRACE(signalNumber);
    WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=3\r\n");
    QProcess zecon;
    ASSERT_NO_FATAL_FAILURE(StartZecon(zecon, dir.Path().string()));
    ASSERT_NO_FATAL_FAILURE(EndWith(zecon, signalNumber));
    EXPECT_EQ(zecon.exitStatus(), QProcess::NormalExit) << "not cut off by the signal";
    EXPECT_EQ(zecon.exitCode(), 0) << zecon.readAllStandardError().toStdString();
    const std::string settings = ReadBytes(dir.File("ZeCon.ini"));
    EXPECT_NE(settings.find("Port=3"), std::string::npos) << settings;
    EXPECT_NE(settings.find("FirstSend=1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[Maker]"), std::string::npos) << settings;
  }
}

// A box of the start that nobody answers (here the file named on the
// command line cannot be read) does not hold an end by a signal up: the
// window ends with its settings written, as when no box stands.
TEST_F(EndSignalsTest, ASignalWhileABoxOfTheStartWaitsEndsTheWindow) {
  WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nPort=3\r\n");
  QProcess zecon;
  ASSERT_NO_FATAL_FAILURE(StartZecon(zecon, dir.Path().string(), {QString::fromStdString(dir.File("none.txt"))}));
  // Time for the open to fail and its box to stand.
  ::usleep(500 * 1000);
  ASSERT_NO_FATAL_FAILURE(EndWith(zecon, SIGTERM));
  EXPECT_EQ(zecon.exitStatus(), QProcess::NormalExit) << "not cut off by the signal";
  EXPECT_EQ(zecon.exitCode(), 0) << zecon.readAllStandardError().toStdString();
  const std::string settings = ReadBytes(dir.File("ZeCon.ini"));
  EXPECT_NE(settings.find("Port=3"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[Maker]"), std::string::npos) << settings;
}

// A running zecon told to end that cannot write its settings (a file now
// stands where their folder was): it says so and exits 3.
TEST_F(EndSignalsTest, ARunningZeconThatCannotWriteItsSettingsSaysSoAndExitsNonZero) {
  const std::string config = dir.File("config");
  std::filesystem::create_directory(config);
  WriteBytes(config + "/ZeCon.ini", "[Com]\r\nPort=3\r\n");
  QProcess zecon;
  ASSERT_NO_FATAL_FAILURE(StartZecon(zecon, config));

  std::filesystem::remove_all(config);
  WriteBytes(config, "");
  ASSERT_NO_FATAL_FAILURE(EndWith(zecon, SIGTERM));
  const std::string errors = zecon.readAllStandardError().toStdString();
  EXPECT_EQ(zecon.exitStatus(), QProcess::NormalExit) << "not cut off by the signal";
  EXPECT_EQ(zecon.exitCode(), 3) << errors;
  EXPECT_NE(errors.find("設定を保存できませんでした。"), std::string::npos) << errors;
  EXPECT_NE(errors.find(config), std::string::npos) << errors;
}

#endif

}  // namespace
}  // namespace zecon::test
