// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "form/shell/ActivationRequest.h"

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

// The process at the other end of a connected socket is this user's (the
// kernel's record of the peer, which no file mode can fake).
bool PeerIsOurs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

// A socket to be trusted is this user's twice over: its file, and the
// process that listens on it.
bool IsOurs(int fd, const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() &&
         PeerIsOurs(fd);
}

int Remaining(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
}

// The address of a socket file; false when the path does not fit in one.
bool AddressOf(const QByteArray& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  return true;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on a non-blocking socket until the deadline.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, Remaining(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR || deadline.hasExpired()) return false;
  }
}

// One connection to the running one: it may send one request line, within
// the idle time, and is then answered and closed.
class Connection : public QObject {
 public:
  // `requested` is given the file an open request names, empty for an activate one.
  Connection(int fd, int idleTimeoutMs, QObject* owner, std::function<void(const std::string&)> requested)
      : QObject(owner), fd_(fd), requested_(std::move(requested)),
        readable_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
    connect(readable_, &QSocketNotifier::activated, this, [this] { read(); });
    // A connection that says nothing would be held for good.
    auto* idle = new QTimer(this);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, this, [this] { close(); });
    idle->start(idleTimeoutMs);
  }
  ~Connection() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  void read() {
    if (fd_ < 0) return;
    char chunk[kMaxActivationRequest + 1];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) {  // hung up, or failed
      close();
      return;
    }
    received_.append(chunk, static_cast<qsizetype>(got));
    const qsizetype end = received_.indexOf('\n');
    if (end < 0) {
      const std::size_t limit = received_.startsWith("open ") ? kMaxOpenRequest : kMaxActivationRequest;
      if (received_.size() > static_cast<qsizetype>(limit)) close();
      return;
    }
    const std::string_view line(received_.constData(), static_cast<std::size_t>(end) + 1);
    std::optional<std::string> token = ParseActivationRequest(line);
    std::string file;
    if (!token) {
      if (std::optional<TOpenRequest> open = ParseOpenRequest(line)) {
        token = std::move(open->Token);
        file = std::move(open->File);
      }
    }
    if (!token) {
      close();
      return;
    }
    if (!token->empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(*token));
    requested_(file);
    // Three bytes into the empty buffer of a fresh connection: they go at once,
    // and stay for the reader after the close.
    [[maybe_unused]] const ssize_t sent = ::send(fd_, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
    close();
  }

  void close() {
    readable_->setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

  int fd_;
  std::function<void(const std::string&)> requested_;
  QSocketNotifier* readable_;
  QByteArray received_;
};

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

SingleInstance::~SingleInstance() { stopListening(); }

bool SingleInstance::listening() const { return listener_ >= 0; }

SingleInstance::Answer SingleInstance::ask(const QString& name, int timeoutMs, const std::string& request) {
  if (name.isEmpty()) return Answer::Nobody;
  const QDeadlineTimer deadline(timeoutMs);
  const QByteArray path = QFile::encodeName(socketPathFor(name));
  sockaddr_un address;
  if (!AddressOf(path, address)) return Answer::Nobody;
  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return Answer::Nobody;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A listener whose queue is full takes the connection once it catches up.
    if (errno != EAGAIN && errno != EINPROGRESS && errno != EINTR) return Answer::Nobody;
    int error = 0;
    socklen_t size = sizeof error;
    if (!WaitFor(socket.get(), POLLOUT, deadline) ||
        ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
      return Answer::Nobody;
  }
  if (!IsOurs(socket.get(), path)) return Answer::NotOurs;

  std::size_t written = 0;
  while (written < request.size()) {
    const ssize_t n = ::send(socket.get(), request.data() + written, request.size() - written, MSG_NOSIGNAL);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(socket.get(), POLLOUT, deadline)) return Answer::Silent;
    } else {
      return Answer::Silent;
    }
  }
  std::string reply;
  while (reply.find('\n') == std::string::npos && reply.size() < 64) {
    char chunk[64];
    const ssize_t n = ::recv(socket.get(), chunk, sizeof chunk, 0);
    if (n > 0) {
      reply.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (deadline.hasExpired() || !WaitFor(socket.get(), POLLIN, deadline)) return Answer::Silent;
    } else {
      return Answer::Silent;  // hung up without a line
    }
  }
  return reply == kReply ? Answer::Activated : Answer::Silent;
}

bool SingleInstance::askToActivate(const QString& name, int timeoutMs, bool* reached) {
  const Answer answer = ask(name, timeoutMs, ActivationRequestLine(ActivationToken()));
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
  // A file that no request can carry is not handed over: the window is still asked for.
  std::string request = fileToOpen_.isEmpty() ? std::string()
                                              : OpenRequestLine(fileToOpen_.toStdString(), ActivationToken());
  if (request.empty()) request = ActivationRequestLine(ActivationToken());
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (ask(name_, Remaining(deadline), request)) {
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
    ::unlink(QFile::encodeName(socketPathFor(name_)).constData());
    if (listen()) return Start::First;
  }
  // No socket to be had (a folder not writable, say): run, just without
  // the hand-off, rather than not at all.
  qWarning("zecon: cannot listen at %s: a later start will open a second window",
           qPrintable(name_));
  return Start::First;
}

bool SingleInstance::listen() {
  stopListening();
  const QByteArray path = QFile::encodeName(socketPathFor(name_));
  sockaddr_un address;
  if (!AddressOf(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // bind fails when the file is there: another start listens by now.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  struct stat st {};
  // Only this user may ask (the folder it is in is private as well).
  if (::chmod(path.constData(), 0600) != 0 || ::lstat(path.constData(), &st) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    ::unlink(path.constData());
    return false;
  }
  listener_ = fd;
  socketDevice_ = st.st_dev;
  socketInode_ = st.st_ino;
  incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(incoming_, &QSocketNotifier::activated, this, &SingleInstance::answer);
  return true;
}

void SingleInstance::stopListening() {
  if (listener_ < 0) return;
  delete incoming_;
  incoming_ = nullptr;
  ::close(listener_);
  listener_ = -1;
  // The file goes with it, unless someone has put another one in its place.
  const QByteArray path = QFile::encodeName(socketPathFor(name_));
  struct stat st {};
  if (::lstat(path.constData(), &st) == 0 && st.st_dev == socketDevice_ && st.st_ino == socketInode_)
    ::unlink(path.constData());
}

void SingleInstance::answer() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none left (EAGAIN), or none to be had now
    }
    // Someone else's process that got at the socket is not listened to.
    if (!PeerIsOurs(fd)) {
      ::close(fd);
      continue;
    }
    new Connection(fd, idleTimeoutMs_, this, [this](const std::string& file) {
      Q_EMIT activationRequested();
      if (!file.empty()) Q_EMIT openRequested(QByteArray::fromStdString(file));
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
