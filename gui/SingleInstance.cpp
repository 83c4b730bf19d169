// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "app/ActivationRequest.h"

namespace zecon::gui {
namespace {

constexpr char kReply[] = "ok\n";

// The activation token of a desktop that hands one to the program it starts
// (Wayland's xdg-activation): passed on, so the window may take the focus.
std::string ActivationToken() {
  const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
  return IsActivationToken(token.toStdString()) ? token.toStdString() : std::string();
}

// A folder only this user can reach: a directory, not a link, this user's,
// closed to group and others.
bool IsPrivateFolder(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// The folder, made private when missing; false when it is there but not a
// private folder of this user's (planted by someone else, say).
bool MakePrivateFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

// A socket to be trusted is this user's twice over: its file, and the
// process that listens on it (the kernel's record of the peer).
bool IsOurs(QLocalSocket& socket, const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
      st.st_uid != ::geteuid())
    return false;
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         size == sizeof peer && peer.uid == ::geteuid();
}

int Remaining(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
}

}  // namespace

QString SingleInstance::nameFor(const QString& settingsPath) {
  // The folder of the settings file, as the file system spells it.
  const QFileInfo info(settingsPath);
  QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) folder = info.absolutePath();
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(QFile::encodeName(runtime)))
    return QDir(runtime).filePath(QStringLiteral("zecon-") + hash);
  // The temporary folder is everyone's: a name there could be taken by anyone
  // first, a folder that only this user can enter cannot.
  const QString own = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/zecon-%1").arg(::geteuid());
  if (MakePrivateFolder(own)) return own + QLatin1Char('/') + hash;
  qWarning("zecon: %s is not a private folder of this user's: a later start will open a second window",
           qPrintable(own));
  return {};
}

QString SingleInstance::socketPathFor(const QString& name) {
  return QDir::isAbsolutePath(name) ? name : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

SingleInstance::Answer SingleInstance::ask(const QString& name, int timeoutMs) {
  if (name.isEmpty()) return Answer::Nobody;
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(Remaining(deadline))) return Answer::Nobody;
  if (!IsOurs(socket, socketPathFor(name))) {
    socket.abort();
    return Answer::NotOurs;
  }
  socket.write(QByteArray::fromStdString(ActivationRequestLine(ActivationToken())));
  if (!socket.waitForBytesWritten(Remaining(deadline))) return Answer::Silent;
  QByteArray reply;
  while (!reply.contains('\n') && reply.size() < 64) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) return Answer::Silent;
    reply += socket.readAll();
  }
  return reply == kReply ? Answer::Activated : Answer::Silent;
}

bool SingleInstance::askToActivate(const QString& name, int timeoutMs, bool* reached) {
  const Answer answer = ask(name, timeoutMs);
  if (reached) *reached = answer == Answer::Activated || answer == Answer::Silent;
  return answer == Answer::Activated;
}

SingleInstance::Start SingleInstance::start(int timeoutMs) {
  if (name_.isEmpty()) return Start::First;  // nowhere private to listen: no hand-off
  const QDeadlineTimer deadline(timeoutMs);
  // Two starts at once would each find nobody, and the second would remove
  // the first one's fresh socket: they take turns, but a turn held too long
  // (a start that hangs) is not waited for beyond half the time. A lock left
  // by a process that has gone is taken over.
  QLockFile turn(socketPathFor(name_) + QStringLiteral(".lock"));
  turn.tryLock(std::max(1, timeoutMs / 2));
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (ask(name_, Remaining(deadline))) {
      case Answer::Activated:
        return Start::HandedOff;
      case Answer::Silent:
        return Start::NoAnswer;
      case Answer::Nobody:
      case Answer::NotOurs:
        // Nobody listens, or something that is not this user's ZeCon does:
        // a socket left by a ZeCon that crashed, or put in our way, would
        // block the name, so it goes. Failing to listen means another start
        // won the race in between: then it is asked in turn.
        break;
    }
    QLocalServer::removeServer(name_);
    if (listen()) return Start::First;
  }
  // No socket to be had (a folder not writable, say): run, just without
  // the hand-off, rather than not at all.
  qWarning("zecon: cannot listen at %s: a later start will open a second window",
           qPrintable(name_));
  return Start::First;
}

bool SingleInstance::listen() {
  delete server_;
  server_ = new QLocalServer(this);
  // Only this user may ask.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
  if (server_->listen(name_)) return true;
  delete server_;
  server_ = nullptr;
  return false;
}

void SingleInstance::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that says nothing would be held for good.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    idle->start(idleTimeoutMs_);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > static_cast<qint64>(kMaxActivationRequest)) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(static_cast<qint64>(kMaxActivationRequest) + 1);
      const std::optional<std::string> token = ParseActivationRequest(std::string_view(line.constData(), line.size()));
      if (!token) {
        socket->abort();
        return;
      }
      if (!token->empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(*token));
      Q_EMIT activationRequested();
      socket->write(kReply);
      socket->disconnectFromServer();
    });
  }
}

int EndLaterStart(SingleInstance::Start start) {
  if (start == SingleInstance::Start::HandedOff) {
    std::fprintf(stderr, "zecon: ZeCon already runs with these settings; its window was brought to the front\n");
    return 0;
  }
  std::fprintf(stderr, "zecon: ZeCon already runs with these settings but does not answer\n");
  return 1;
}

void BringToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace zecon::gui
