#include "SingleInstance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

namespace zecon::gui {
namespace {

constexpr char kRequest[] = "activate";
constexpr char kReply[] = "ok\n";
// A request line longer than this is no request of ours.
constexpr int kMaxRequest = 512;

// The activation token of a desktop that hands one to the program it starts
// (Wayland's xdg-activation): passed on, so the window may take the focus.
QByteArray ActivationToken() {
  QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
  for (char c : token)
    if (c <= ' ' || c > '~') return {};
  return token.left(kMaxRequest - 16);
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
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
    return QDir(runtime).filePath(QStringLiteral("zecon-") + hash);
  return QStringLiteral("zecon-%1-%2").arg(getuid()).arg(hash);
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

bool SingleInstance::askToActivate(const QString& name, int timeoutMs, bool* reached) {
  if (reached) *reached = false;
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (reached) *reached = true;
  QByteArray request(kRequest);
  const QByteArray token = ActivationToken();
  if (!token.isEmpty()) request += ' ' + token;
  socket.write(request + '\n');
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    reply += socket.readAll();
  }
  return reply == kReply;
}

SingleInstance::Start SingleInstance::start(int timeoutMs) {
  // Two starts at once would each find nobody, and the second would remove
  // the first one's fresh socket: they take turns. A lock left by a process
  // that has gone is taken over.
  const QString socketPath = QDir::isAbsolutePath(name_)
                                 ? name_
                                 : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name_;
  QLockFile turn(socketPath + QStringLiteral(".lock"));
  turn.tryLock(2 * timeoutMs);
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool reached = false;
    if (askToActivate(name_, timeoutMs, &reached)) return Start::HandedOff;
    if (reached) return Start::NoAnswer;
    // Nobody listens: a socket left by a ZeCon that crashed would block the
    // name, so it goes. Failing to listen means another start won the race
    // in between: then it is asked in turn.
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
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxRequest).trimmed();
      const QList<QByteArray> words = line.split(' ');
      if (words.value(0) != kRequest) {
        socket->abort();
        return;
      }
      if (words.size() > 1 && !words[1].isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", words[1]);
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
