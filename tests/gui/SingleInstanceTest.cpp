// One ZeCon per user and settings folder: a later start, from another thread
// of this program or as a second zecon process, reaches the running one,
// which brings its window to the front, and ends without a window. A socket
// left by a crash does not block a start; --help and --version ask nobody.
// Every test has a settings folder of its own, so its socket name is its own.
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "SingleInstance.h"
#include "gui/GuiTestSupport.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using gui::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() : name(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini")))) {
    GuiApp();
  }

  // Runs `work` on a thread of its own (as a later start would run in its
  // own process) while this thread's event loop serves the running one.
  template <typename Work>
  void OnOtherThread(Work work) {
    std::atomic<bool> done = false;
    std::thread other([&] {
      work();
      done = true;
    });
    const bool finished = WaitUntil([&] { return done.load(); });
    other.join();
    ASSERT_TRUE(finished);
  }

  // Every activation request the running one gets is counted and brings the
  // window to the front.
  static void RaiseOnRequest(SingleInstance& first, QWidget& window, int& requests) {
    QObject::connect(&first, &SingleInstance::activationRequested, &window, [&window, &requests] {
      ++requests;
      gui::BringToFront(&window);
    });
  }

  // The window of the running ZeCon, shown but behind another one.
  void ShowBehind(QWidget& window, QWidget& other) {
    window.show();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));
  }

  // Where QLocalServer puts the socket of a name.
  QString SocketPath() const {
    return QDir::isAbsolutePath(name) ? name : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
  }

  TempDir dir;
  QString name;
};

TEST_F(SingleInstanceTest, LaterStartRaisesTheRunningWindow) {
  SingleInstance first(name);
  ASSERT_EQ(first.start(), SingleInstance::Start::First);
  EXPECT_TRUE(first.listening());
  QWidget window, other;
  int requests = 0;
  RaiseOnRequest(first, window, requests);
  ShowBehind(window, other);
  window.showMinimized();

  SingleInstance::Start later = SingleInstance::Start::First;
  OnOtherThread([&] {
    SingleInstance second(name);
    later = second.start();
    EXPECT_FALSE(second.listening());
  });
  EXPECT_EQ(later, SingleInstance::Start::HandedOff);
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &window; }));
  EXPECT_TRUE(first.listening()) << "the running one keeps answering";
}

TEST_F(SingleInstanceTest, SocketLeftByACrashDoesNotBlockAStart) {
  // A socket file that nobody listens on any more.
  const QByteArray path = QFile::encodeName(SocketPath());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(SocketPath()));

  SingleInstance start(name);
  EXPECT_EQ(start.start(), SingleInstance::Start::First);
  EXPECT_TRUE(start.listening());
  bool answered = false;
  OnOtherThread([&] { answered = SingleInstance::askToActivate(name, 5000); });
  EXPECT_TRUE(answered);
}

TEST_F(SingleInstanceTest, RunningOneThatDoesNotAnswerIsNotReplaced) {
  // Something listens at the name but hangs up without an answer.
  QLocalServer mute;
  ASSERT_TRUE(mute.listen(name));
  QObject::connect(&mute, &QLocalServer::newConnection, &mute, [&] {
    while (QLocalSocket* s = mute.nextPendingConnection()) s->abort();
  });
  SingleInstance::Start later = SingleInstance::Start::First;
  bool listening = true;
  OnOtherThread([&] {
    SingleInstance second(name);
    later = second.start();
    listening = second.listening();
  });
  EXPECT_EQ(later, SingleInstance::Start::NoAnswer);
  EXPECT_FALSE(listening);
  EXPECT_EQ(gui::EndLaterStart(later), 1);
  EXPECT_EQ(gui::EndLaterStart(SingleInstance::Start::HandedOff), 0);
}

TEST_F(SingleInstanceTest, NameIsPerSettingsFolder) {
  TempDir other;
  EXPECT_NE(SingleInstance::nameFor(QString::fromStdString(other.File("ZeCon.ini"))), name);
  // The same folder however it is spelt.
  EXPECT_EQ(SingleInstance::nameFor(QString::fromStdString((dir.Path() / "." / "ZeCon.ini").string())), name);
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(other.Path().string()));
  EXPECT_TRUE(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini")))
                  .startsWith(QString::fromStdString(other.Path().string()) + QLatin1Char('/')));
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini")))
                  .startsWith(QStringLiteral("zecon-%1-").arg(getuid())));
  if (!runtime.isNull()) qputenv("XDG_RUNTIME_DIR", runtime);
}

#ifdef ZECON_PROGRAM

// zecon started with this test's settings folder, run while this thread's
// event loop serves the running one; returns its exit code.
struct ProgramRun {
  int exitCode = -1;
  QString out, err;
};

class SecondProgramTest : public SingleInstanceTest {
 protected:
  ProgramRun Zecon(const QStringList& arguments) {
    QProcess zecon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.Path().string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    zecon.setProcessEnvironment(env);
    zecon.start(QStringLiteral(ZECON_PROGRAM), arguments);
    ProgramRun run;
    if (!zecon.waitForStarted()) return run;
    if (!WaitUntil([&] { return zecon.state() == QProcess::NotRunning; })) {
      zecon.kill();
      zecon.waitForFinished();
      return run;
    }
    run.exitCode = zecon.exitStatus() == QProcess::NormalExit ? zecon.exitCode() : -1;
    run.out = QString::fromLocal8Bit(zecon.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(zecon.readAllStandardError());
    return run;
  }
};

TEST_F(SecondProgramTest, SecondZeconEndsWithoutAWindowAndRaisesTheFirst) {
  SingleInstance first(name);
  ASSERT_EQ(first.start(), SingleInstance::Start::First);
  QWidget window, other;
  int requests = 0;
  RaiseOnRequest(first, window, requests);
  ShowBehind(window, other);

  const ProgramRun second = Zecon({});
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.err.contains(QStringLiteral("brought to the front"))) << second.err.toStdString();
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &window; }));
  // A window of its own would have saved its settings when it closed.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("ZeCon.ini"))));
}

TEST_F(SecondProgramTest, HelpAndVersionAskNobody) {
  SingleInstance first(name);
  ASSERT_EQ(first.start(), SingleInstance::Start::First);
  int requests = 0;
  QObject::connect(&first, &SingleInstance::activationRequested, &first, [&] { ++requests; });

  const ProgramRun help = Zecon({QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("--simulator"))) << help.out.toStdString();
  const ProgramRun version = Zecon({QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_FALSE(version.out.isEmpty());
  EXPECT_EQ(requests, 0);
}

#endif

}  // namespace
}  // namespace zecon::test
