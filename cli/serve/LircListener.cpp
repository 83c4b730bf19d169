// SPDX-License-Identifier: GPL-3.0-or-later
// The lircd socket of zecon-cli serve (LircListener.h says what it keeps).
#include "serve/LircListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "Failure.h"
#include "core/texts/Messages.h"

namespace zecon::cli::serve {

namespace {

// Read at once from a connection; its lines wait until answered before the
// next read.
constexpr std::size_t kReadSize = 4096;

// The words of a press's failure as one data line of an ERROR.
std::string FailureWords(const TPressOutcome& outcome) {
  return outcome.Logged.empty() ? outcome.Result : outcome.Logged;
}

bool SameButton(const TButton& a, const TButton& b) {
  return a.Maker == b.Maker && a.Category == b.Category && a.Number == b.Number;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

LircListener::LircListener(TService& service, TLircOptions options)
    : service_(service), options_(std::move(options)), self_(std::make_shared<LircListener*>(this)) {
  ListenUnix();
  if (options_.Listen) ListenTcp(*options_.Listen);
}

LircListener::~LircListener() {
  for (auto& [fd, c] : connections_) close(fd);
  if (tcpFd_ >= 0) close(tcpFd_);
  if (unixFd_ >= 0) {
    close(unixFd_);
    // Only the socket this listener made: another service's socket put in
    // its place since is not ours to remove.
    struct stat st {};
    if (lstat(options_.SocketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == socketDev_ &&
        st.st_ino == socketIno_)
      unlink(options_.SocketPath.c_str());
  }
}

void LircListener::Fail(std::string_view japanese, std::initializer_list<std::string_view> args) {
  std::string message = Say(options_.Lang, japanese, args);
  if (tcpFd_ >= 0) close(tcpFd_);
  tcpFd_ = -1;
  if (unixFd_ >= 0) {
    close(unixFd_);
    unixFd_ = -1;
    unlink(options_.SocketPath.c_str());
  }
  throw TFailure{kExitRefused, std::move(message)};
}

void LircListener::ListenUnix() {
  const std::string& path = options_.SocketPath;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path)
    Fail("{} にソケットを作れません: {}", {path, std::strerror(ENAMETOOLONG)});
  std::memcpy(address.sun_path, path.data(), path.size());

  // The folder: made for the owner alone when missing; a symbolic link to
  // it followed only when it is the user's own (or the system's).
  const std::string folder = FolderOf(path);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || mkdir(folder.c_str(), 0700) != 0)
      Fail("{} にソケットを作れません: {}", {path, std::strerror(errno)});
  } else if (S_ISLNK(st.st_mode) && st.st_uid != geteuid() && st.st_uid != 0) {
    Fail("{} は他のユーザーのシンボリックリンクです。辿りません", {folder});
  }

  // What stands at the path: nothing, or a socket of this user that no one
  // listens on any more (a service that was killed). A symbolic link is
  // never followed, and nothing else is replaced.
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) Fail("{} はシンボリックリンクです。辿りません", {path});
    if (!S_ISSOCK(st.st_mode)) Fail("{} はソケットではありません。置き換えません", {path});
    if (st.st_uid != geteuid()) Fail("{} は他のユーザーのソケットです。置き換えません", {path});
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) Fail("{} にソケットを作れません: {}", {path, std::strerror(errno)});
    const int connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(probe);
    // A full backlog (EAGAIN) is a service too busy to take one more.
    if (connected == 0 || error == EAGAIN || error == EINPROGRESS)
      Fail("{} は動いている別のサービス (zecon-cli serve か lircd) が使っています", {path});
    if (error != ECONNREFUSED) Fail("{} にソケットを作れません: {}", {path, std::strerror(error)});
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
      Fail("{} にソケットを作れません: {}", {path, std::strerror(errno)});
  } else if (errno != ENOENT) {
    Fail("{} にソケットを作れません: {}", {path, std::strerror(errno)});
  }

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("{} にソケットを作れません: {}", {path, std::strerror(errno)});
  // The file is made by bind, with the umask's mode: the owner's alone from
  // the start, never for a moment open to others.
  const mode_t before = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  umask(before);
  if (bound != 0) {
    close(fd);
    if (bindError == EADDRINUSE)
      Fail("{} は動いている別のサービス (zecon-cli serve か lircd) が使っています", {path});
    Fail("{} にソケットを作れません: {}", {path, std::strerror(bindError)});
  }
  unixFd_ = fd;
  if (lstat(path.c_str(), &st) == 0) {
    socketDev_ = st.st_dev;
    socketIno_ = st.st_ino;
  }
  if (listen(fd, 64) != 0) Fail("{} にソケットを作れません: {}", {path, std::strerror(errno)});
}

void LircListener::ListenTcp(const std::string& listen) {
  // [ADDR:]PORT, ADDR bracketed when it is IPv6.
  std::string host = "127.0.0.1", port = listen;
  if (!listen.empty() && listen[0] == '[') {
    const std::size_t close = listen.find(']');
    if (close == std::string::npos || (close + 1 < listen.size() && listen[close + 1] != ':'))
      Fail(Japanese(TMessage::NotAnAddress), {listen});
    host = listen.substr(1, close - 1);
    port = close + 1 < listen.size() ? listen.substr(close + 2) : "";
  } else if (const std::size_t colon = listen.rfind(':'); colon != std::string::npos) {
    host = listen.substr(0, colon);
    port = listen.substr(colon + 1);
  }
  if (port.empty()) port = std::to_string(lirc::kDefaultPort);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535 ||
      host.empty())
    Fail(Japanese(TMessage::NotAnAddress), {listen});

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    Fail(Japanese(TMessage::NotAnAddress), {listen});
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 64) != 0) error = errno;
  }
  freeaddrinfo(found);
  if (error != 0) {
    if (fd >= 0) close(fd);
    Fail(Japanese(TMessage::CannotListen), {listen, std::strerror(error)});
  }
  tcpFd_ = fd;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
    tcpPort_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

std::optional<TButton> LircListener::Repeating() const {
  if (!repeat_) return std::nullopt;
  return repeat_->Button;
}

std::size_t LircListener::HeldBytes() const {
  std::size_t held = 0;
  for (const auto& [fd, c] : connections_) {
    held += c.Out.size() + c.Splitter.Held();
    for (std::size_t i = c.NextLine; i < c.Lines.size(); ++i) held += c.Lines[i].Text.size();
  }
  return held;
}

void LircListener::AddPollFds(std::vector<pollfd>& fds) {
  if (unixFd_ >= 0) fds.push_back({unixFd_, POLLIN, 0});
  if (tcpFd_ >= 0) fds.push_back({tcpFd_, POLLIN, 0});
  for (const auto& [fd, c] : connections_) {
    if (c.Dead) continue;
    // Read only when every line read so far is answered and the replies
    // are being taken; otherwise the bytes wait in the kernel.
    const bool read = !c.InputEnded && !c.Job && c.NextLine >= c.Lines.size() && c.Out.size() < kOutputLimit;
    short events = 0;
    if (read) events |= POLLIN;
    if (!c.Out.empty()) events |= POLLOUT;
    // With no event asked, a hang-up is still told.
    fds.push_back({fd, events, 0});
  }
}

void LircListener::Serve(const std::vector<pollfd>& fds) {
  ++depth_;
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    if (p.fd == unixFd_ || p.fd == tcpFd_) {
      Accept(p.fd);
      continue;
    }
    const auto it = connections_.find(p.fd);
    if (it == connections_.end() || it->second.Dead) continue;
    TConnection& c = it->second;
    if (p.revents & POLLOUT) Flush(c);
    if (p.revents & POLLIN) Read(c);
    // A peer that hung up hears no reply: its presses not yet queued are
    // not made.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) c.Dead = true;
    Pump(c);
  }
  --depth_;
  Sweep();
}

void LircListener::Accept(int listening) {
  while (true) {
    const int fd = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: the waiting client stays in the backlog for
      // the next round; others go on being served.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (connections_.size() >= kConnectionLimit) {
      close(fd);
      if (!std::exchange(toldFull_, true))
        service_.Log(Say(options_.Lang, "lircd ソケットの接続が多すぎます ({} 本迄)。新しい接続を閉じました",
                         {std::to_string(kConnectionLimit)}));
      continue;
    }
    TConnection& c = connections_[fd];
    c.Fd = fd;
    c.Serial = nextSerial_++;
  }
}

void LircListener::Read(TConnection& c) {
  char buffer[kReadSize];
  const ssize_t n = recv(c.Fd, buffer, sizeof buffer, 0);
  if (n > 0) {
    c.Lines.clear();
    c.NextLine = 0;
    c.Splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), c.Lines);
  } else if (n == 0) {
    c.InputEnded = true;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    c.Dead = true;
  }
}

void LircListener::Send(TConnection& c, const std::string& bytes) {
  if (c.Dead) return;
  if (c.Out.size() + bytes.size() > kOutputDropLimit) {
    c.Dead = true;
    return;
  }
  c.Out += bytes;
}

void LircListener::Flush(TConnection& c) {
  if (c.Dead || c.Out.empty()) return;
  // Whole replies in one write: irsend reads a reply cut inside a line as
  // a bad packet.
  const ssize_t n = send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n > 0) {
    c.Out.erase(0, static_cast<std::size_t>(n));
    if (c.Out.empty()) c.Out.shrink_to_fit();
  } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    c.Dead = true;
  }
}

void LircListener::Pump(TConnection& c) {
  // A press's callback may come inside QueuePress: the loop below goes on.
  if (c.Pumping) return;
  c.Pumping = true;
  while (!c.Dead) {
    if (c.Job) {
      if (c.Job->Waiting) break;
      QueueNext(c);
      continue;
    }
    if (c.Out.size() >= kOutputLimit || c.NextLine >= c.Lines.size()) break;
    const lirc::TLineSplitter::TLine line = std::move(c.Lines[c.NextLine++]);
    Answer(c, line);
  }
  c.Pumping = false;
  if (c.NextLine >= c.Lines.size()) {
    c.Lines.clear();
    c.NextLine = 0;
  }
  Flush(c);
  if (c.InputEnded && !c.Job && c.Lines.empty() && c.Out.empty()) c.Dead = true;
}

void LircListener::Answer(TConnection& c, const lirc::TLineSplitter::TLine& line) {
  if (line.TooLong) {
    Send(c, lirc::TooLongReply(line.Text));
    return;
  }
  lirc::TPlan plan = lirc::PlanCommand(line.Text, service_.Buttons(), options_.Version);
  switch (plan.Kind) {
    case lirc::TPlan::TKind::Reply:
      Send(c, plan.Reply);
      return;
    case lirc::TPlan::TKind::SendOnce:
      c.Job = TJob{line.Text, std::move(plan.Keys), plan.Count};
      return;
    case lirc::TPlan::TKind::SendStart: {
      // One repeat at a time, as lircd; SEND_ONCE of any client still has
      // its turns between the repeat's presses.
      if (repeat_) {
        Send(c, lirc::ErrorReply(line.Text, lirc::kAlreadyRepeating));
        return;
      }
      repeat_ = TRepeat{plan.Keys[0], nextGeneration_++, 0};
      TJob job;
      job.Line = line.Text;
      job.Start = true;
      job.Waiting = true;
      c.Job = std::move(job);
      QueueRepeat(repeat_->Generation, c.Serial, line.Text);
      return;
    }
    case lirc::TPlan::TKind::SendStop:
      if (!repeat_) {
        Send(c, lirc::ErrorReply(line.Text, lirc::kNotRepeating));
      } else if (plan.Maker && *plan.Maker != repeat_->Button.Maker) {
        Send(c, lirc::ErrorReply(line.Text, "specified remote does not match"));
      } else if (!plan.Keys.empty() && !SameButton(plan.Keys[0], repeat_->Button)) {
        Send(c, lirc::ErrorReply(line.Text, "specified code does not match"));
      } else {
        // A press already queued is made; none after it.
        repeat_.reset();
        Send(c, lirc::SuccessReply(line.Text));
      }
      return;
  }
}

void LircListener::QueueNext(TConnection& c) {
  TJob& job = *c.Job;
  const TButton button = job.Keys[job.Done / static_cast<std::size_t>(job.Count)];
  job.Waiting = true;
  const std::weak_ptr<LircListener*> self = self_;
  const std::uint64_t serial = c.Serial;
  if (service_.QueuePress(button, [self, serial](const TPressOutcome& outcome) {
        if (const auto listener = self.lock()) (*listener)->JobPressEnded(serial, outcome);
      }))
    return;
  // Refused at once, the callback never to come.
  Send(c, lirc::ErrorReply(c.Job->Line, "busy: too many presses are waiting"));
  c.Job.reset();
}

void LircListener::JobPressEnded(std::uint64_t serial, const TPressOutcome& outcome) {
  ++depth_;
  TConnection* c = BySerial(serial);
  if (c && c->Job && !c->Job->Start) {
    TJob& job = *c->Job;
    job.Waiting = false;
    if (!outcome.Sent) {
      Send(*c, lirc::ErrorReply(job.Line, FailureWords(outcome)));
      c->Job.reset();
    } else if (++job.Done == job.Keys.size() * static_cast<std::size_t>(job.Count)) {
      Send(*c, lirc::SuccessReply(job.Line));
      c->Job.reset();
    }
    Pump(*c);
  }
  --depth_;
  Sweep();
}

void LircListener::QueueRepeat(std::uint64_t generation, std::uint64_t answerTo, const std::string& line) {
  const std::weak_ptr<LircListener*> self = self_;
  if (service_.QueuePress(repeat_->Button, [self, generation, answerTo, line](const TPressOutcome& outcome) {
        if (const auto listener = self.lock()) (*listener)->RepeatPressEnded(generation, answerTo, line, outcome);
      }))
    return;
  repeat_.reset();
  if (TConnection* c = BySerial(answerTo)) {
    Send(*c, lirc::ErrorReply(line, "busy: too many presses are waiting"));
    c->Job.reset();
  }
}

void LircListener::RepeatPressEnded(std::uint64_t generation, std::uint64_t answerTo, const std::string& line,
                                    const TPressOutcome& outcome) {
  ++depth_;
  const bool current = repeat_ && repeat_->Generation == generation;
  if (current && !outcome.Sent) repeat_.reset();
  // SEND_START is answered once its first press has ended, as lircd answers
  // once the first signal is out.
  if (answerTo != 0) {
    if (TConnection* c = BySerial(answerTo)) {
      Send(*c, outcome.Sent ? lirc::SuccessReply(line) : lirc::ErrorReply(line, FailureWords(outcome)));
      c->Job.reset();
      Pump(*c);
    }
  }
  if (current && repeat_) {
    if (++repeat_->Presses >= kRepeatLimit) {
      service_.Log(Say(options_.Lang, "SEND_START の {} {} を {} 回押して止めました (SEND_STOP がありません)",
                       {repeat_->Button.Maker, repeat_->Button.KeyName, std::to_string(kRepeatLimit)}));
      repeat_.reset();
    } else {
      // Queued again behind whatever waits: other presses have their turn.
      QueueRepeat(generation, 0, "");
    }
  }
  --depth_;
  Sweep();
}

void LircListener::RegistryChanged() {
  ++depth_;
  // The repeat follows its button; a button gone ends it.
  if (repeat_) {
    const std::vector<TButton>& buttons = service_.Buttons();
    const auto now = std::find_if(buttons.begin(), buttons.end(),
                                  [&](const TButton& b) { return SameButton(b, repeat_->Button); });
    if (now == buttons.end())
      repeat_.reset();
    else
      repeat_->Button = *now;
  }
  for (auto& [fd, c] : connections_) {
    Send(c, std::string(lirc::kSighupPacket));
    Flush(c);
  }
  --depth_;
  Sweep();
}

LircListener::TConnection* LircListener::BySerial(std::uint64_t serial) {
  if (serial == 0) return nullptr;
  for (auto& [fd, c] : connections_)
    if (c.Serial == serial) return c.Dead ? nullptr : &c;
  return nullptr;
}

void LircListener::Sweep() {
  if (depth_ > 0) return;
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->second.Dead) {
      close(it->first);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  if (connections_.size() < kConnectionLimit) toldFull_ = false;
}

}  // namespace zecon::cli::serve
