// SPDX-License-Identifier: GPL-3.0-or-later
// One ZeCon per user and settings folder: a later start, from another thread
// of this program or as a second zecon process, reaches the running one,
// which brings its window to the front, and ends without a window. A socket
// left by a crash does not block a start; --help and --version ask nobody.
// Every test has a settings folder of its own, so its socket name is its own.
#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QWidget>

#include <QLockFile>

#include <grp.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "SingleInstance.h"
#include "form/shell/ActivationRequest.h"
#include "gui/GuiTestSupport.h"
#include "support/FormFixture.h"
#include "support/Unprivileged.h"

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

  // Where the socket of the name is.
  QString SocketPath() const { return SingleInstance::socketPathFor(name); }

  // A plain socket bound at the name's path, or -1.
  int BoundSocket() const { return SocketAt(::bind); }
  // A client connected to the name's socket, or -1.
  int Connected() const { return SocketAt(::connect); }

  // A socket given the name's address by `attach` (bind or connect), or -1.
  int SocketAt(int (*attach)(int, const sockaddr*, socklen_t)) const {
    const QByteArray path = QFile::encodeName(SocketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    if (attach(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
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
  const int fd = BoundSocket();
  ASSERT_GE(fd, 0);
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
  const int mute = BoundSocket();
  ASSERT_GE(mute, 0);
  ASSERT_EQ(::listen(mute, 8), 0);
  QSocketNotifier incoming(mute, QSocketNotifier::Read);
  QObject::connect(&incoming, &QSocketNotifier::activated, &incoming, [mute] {
    if (const int client = ::accept(mute, nullptr, nullptr); client >= 0) ::close(client);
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
  incoming.setEnabled(false);
  ::close(mute);
}

TEST_F(SingleInstanceTest, NameIsPerSettingsFolder) {
  TempDir other;
  EXPECT_NE(SingleInstance::nameFor(QString::fromStdString(other.File("ZeCon.ini"))), name);
  // The same folder however it is spelt.
  EXPECT_EQ(SingleInstance::nameFor(QString::fromStdString((dir.Path() / "." / "ZeCon.ini").string())), name);
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  ::chmod(other.Path().c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(other.Path().string()));
  EXPECT_TRUE(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini")))
                  .startsWith(QString::fromStdString(other.Path().string()) + QLatin1Char('/')));
  // A runtime folder open to others is no place for it.
  ::chmod(other.Path().c_str(), 0755);
  const QString ownFolder = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/zecon-%1/").arg(geteuid());
  EXPECT_TRUE(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini"))).startsWith(ownFolder));
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini"))).startsWith(ownFolder));
  if (!runtime.isNull()) qputenv("XDG_RUNTIME_DIR", runtime);
}

// Another user's socket, in a temporary folder of the test's own (sticky and
// open to all, as /tmp is) with no XDG_RUNTIME_DIR: it answers "ok" to
// anyone, as a planted one would.
class PlantedSocketTest : public SingleInstanceTest {
 protected:
  PlantedSocketTest() {
    ::chmod(tmp.Path().c_str(), 01777);
    saveEnv("TMPDIR", oldTmp_);
    saveEnv("XDG_RUNTIME_DIR", oldRuntime_);
    qputenv("TMPDIR", QByteArray::fromStdString(tmp.Path().string()));
    qunsetenv("XDG_RUNTIME_DIR");
    fallback = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/zecon-%1").arg(geteuid());
  }
  ~PlantedSocketTest() override {
    if (planter_ > 0) {
      ::kill(planter_, SIGKILL);
      ::waitpid(planter_, nullptr, 0);
    }
    restoreEnv("TMPDIR", oldTmp_);
    restoreEnv("XDG_RUNTIME_DIR", oldRuntime_);
  }

  // User nobody, in a child process, makes `folder` (open to all) when it is
  // missing and listens at `path`, answering every connection with "ok".
  bool PlantAs(const QString& folder, const QString& path) {
    const QByteArray dirBytes = QFile::encodeName(folder), pathBytes = QFile::encodeName(path);
    int ready[2];
    if (::pipe(ready) != 0) return false;
    planter_ = ::fork();
    if (planter_ < 0) return false;
    if (planter_ == 0) {
      ::close(ready[0]);
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                               ::setresuid(kNobody, kNobody, kNobody) != 0))
        ::_exit(2);
      ::mkdir(dirBytes.constData(), 0777);
      ::chmod(dirBytes.constData(), 0777);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, pathBytes.constData(),
                  std::min(sizeof address.sun_path - 1, static_cast<std::size_t>(pathBytes.size())));
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
          ::chmod(pathBytes.constData(), 0777) != 0 || ::listen(fd, 8) != 0)
        ::_exit(3);
      [[maybe_unused]] const ssize_t said = ::write(ready[1], "r", 1);
      for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) continue;
        [[maybe_unused]] const ssize_t ok = ::write(client, "ok\n", 3);
        ::close(client);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool up = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return up;
  }

  TempDir tmp;
  QString fallback;

 private:
  static void saveEnv(const char* name, std::optional<QByteArray>& saved) {
    if (qEnvironmentVariableIsSet(name)) saved = qgetenv(name);
  }
  static void restoreEnv(const char* name, const std::optional<QByteArray>& saved) {
    if (saved) {
      qputenv(name, *saved);
    } else {
      qunsetenv(name);
    }
  }
  std::optional<QByteArray> oldTmp_, oldRuntime_;
  pid_t planter_ = -1;
};

TEST_F(PlantedSocketTest, AFallbackFolderPlantedByAnotherUserIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is played by nobody, which takes root";
  const QString settings = QString::fromStdString(dir.File("ZeCon.ini"));
  // The name that the fallback folder would give, taken first by nobody.
  ASSERT_TRUE(PlantAs(fallback, fallback + QStringLiteral("/planted")));
  EXPECT_TRUE(SingleInstance::nameFor(settings).isEmpty());
  EXPECT_FALSE(SingleInstance::askToActivate(fallback + QStringLiteral("/planted"), 5000))
      << "a socket that is not this user's is not asked";

  SingleInstance start(SingleInstance::nameFor(settings));
  EXPECT_EQ(start.start(), SingleInstance::Start::First) << "it runs, without the hand-off";
  EXPECT_FALSE(start.listening());
}

TEST_F(PlantedSocketTest, ASocketOfAnotherUsersProcessInOurFolderIsReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is played by nobody, which takes root";
  const QString name = SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini")));
  ASSERT_TRUE(name.startsWith(fallback + QLatin1Char('/')));
  // Listened on by nobody, then moved into our folder and given to us: only
  // the process behind it tells that it is not ours.
  const QString open = QString::fromStdString(tmp.File("open"));
  ASSERT_TRUE(PlantAs(open, open + QStringLiteral("/s")));
  ASSERT_EQ(::rename(QFile::encodeName(open + QStringLiteral("/s")).constData(), QFile::encodeName(name).constData()), 0);
  ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 0, 0), 0);
  EXPECT_FALSE(SingleInstance::askToActivate(name, 5000));

  SingleInstance start(name);
  EXPECT_EQ(start.start(), SingleInstance::Start::First);
  EXPECT_TRUE(start.listening()) << "the name is ours again";
  bool answered = false;
  OnOtherThread([&] { answered = SingleInstance::askToActivate(name, 5000); });
  EXPECT_TRUE(answered);
}

TEST_F(SingleInstanceTest, ALockHeldByAStartThatHangsDoesNotHoldThisOne) {
  // Held as a start that hangs would hold it: a live process of this name.
  QLockFile held(SingleInstance::socketPathFor(name) + QStringLiteral(".lock"));
  ASSERT_TRUE(held.tryLock(0));
  SingleInstance::Start later = SingleInstance::Start::NoAnswer;
  bool listening = false;
  OnOtherThread([&] {
    SingleInstance second(name);
    later = second.start(200);
    listening = second.listening();
  });
  EXPECT_EQ(later, SingleInstance::Start::First);
  EXPECT_TRUE(listening);
}

TEST_F(SingleInstanceTest, AConnectionThatSaysNothingIsClosed) {
  SingleInstance first(name);
  ASSERT_EQ(first.start(), SingleInstance::Start::First);
  first.setIdleTimeout(50);
  const int idle = Connected();
  ASSERT_GE(idle, 0);
  // Closed by the running one: the connection reads as ended.
  EXPECT_TRUE(WaitUntil(
      [&] {
        pollfd entry{idle, POLLIN, 0};
        char byte = 0;
        return ::poll(&entry, 1, 0) == 1 && ::recv(idle, &byte, 1, MSG_DONTWAIT) == 0;
      },
      10000));
  ::close(idle);
  // The one that asks is still answered.
  bool answered = false;
  OnOtherThread([&] { answered = SingleInstance::askToActivate(name, 5000); });
  EXPECT_TRUE(answered);
}

// What a connection reads until the running one closes it (at most `limit` bytes).
std::string ReadUntilClosed(int fd, std::size_t limit = 64) {
  std::string got;
  WaitUntil(
      [&] {
        char chunk[64];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) got.append(chunk, static_cast<std::size_t>(n));
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || got.size() >= limit;
      },
      10000);
  return got;
}

TEST_F(SingleInstanceTest, ABadRequestIsClosedUnansweredAndRaisesNothing) {
  SingleInstance first(name);
  ASSERT_EQ(first.start(), SingleInstance::Start::First);
  int requests = 0;
  QObject::connect(&first, &SingleInstance::activationRequested, &first, [&] { ++requests; });
  const std::string tooLong = "activate " + std::string(kMaxActivationRequest, 'x') + "\n";
  const std::string badRequests[] = {"hello\n", "activate  two-spaces\n", "activate\ttab\n", tooLong,
                                   std::string(kMaxActivationRequest + 1, 'a')};
  for (const std::string& request : badRequests) {
    SCOPED_TRACE(request.substr(0, 24));
    const int fd = Connected();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(ReadUntilClosed(fd), "");
    ::close(fd);
  }
  EXPECT_EQ(requests, 0);
  // A request sent in pieces is one request.
  const int fd = Connected();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::send(fd, "activ", 5, MSG_NOSIGNAL), 5);
  QCoreApplication::processEvents();
  ASSERT_EQ(::send(fd, "ate tok\n", 8, MSG_NOSIGNAL), 8);
  EXPECT_EQ(ReadUntilClosed(fd), "ok\n");
  ::close(fd);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("tok"));
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(SingleInstanceTest, TheSocketGoesWithTheRunningOneButNotOneThatReplacedIt) {
  {
    SingleInstance first(name);
    ASSERT_EQ(first.start(), SingleInstance::Start::First);
    ASSERT_TRUE(QFile::exists(SocketPath()));
  }
  EXPECT_FALSE(QFile::exists(SocketPath())) << "a socket left behind would be asked in vain";

  auto first = std::make_unique<SingleInstance>(name);
  ASSERT_EQ(first->start(), SingleInstance::Start::First);
  // Someone has put another socket at the name meanwhile.
  ASSERT_EQ(::unlink(QFile::encodeName(SocketPath()).constData()), 0);
  const int other = BoundSocket();
  ASSERT_GE(other, 0);
  first.reset();
  EXPECT_TRUE(QFile::exists(SocketPath())) << "only its own file is removed";
  ::close(other);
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

// The window's socket is a plain one: Qt's networking library, with the
// Kerberos and proxy libraries it pulls in, is not loaded at every start.
TEST_F(SecondProgramTest, TheWindowLoadsNoNetworkLibrary) {
  QProcess loader;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The dynamic loader lists what it would load, and runs nothing (as ldd does).
  env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
  loader.setProcessEnvironment(env);
  loader.start(QStringLiteral(ZECON_PROGRAM), {});
  ASSERT_TRUE(loader.waitForFinished(30000));
  const QString loaded = QString::fromLocal8Bit(loader.readAllStandardOutput());
  ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets"))) << loaded.toStdString();
  EXPECT_FALSE(loaded.contains(QStringLiteral("libQt6Network"))) << loaded.toStdString();
  EXPECT_FALSE(loaded.contains(QStringLiteral("libgssapi"))) << loaded.toStdString();
}

#endif

}  // namespace
}  // namespace zecon::test
