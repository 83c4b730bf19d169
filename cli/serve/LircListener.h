// SPDX-License-Identifier: GPL-3.0-or-later
// The listener of zecon-cli serve that speaks lircd's protocol (LircProtocol)
// on a Unix socket, and on TCP as lircd --listen does, so that irsend, irw
// and every LIRC client drive the unit with no change but the socket's path.
// A remote is a maker of the registry; its keys are its buttons.
//
// Non-blocking, one thread, many connections. Each connection's commands are
// answered in order; while a SEND_ONCE waits for its presses, the
// connection's further bytes wait unread in the kernel. A connection holds at
// most one read's worth of lines, kLineLimit bytes of an unended line and
// about kOutputLimit bytes of replies not yet taken: a client that never
// reads is no longer read from, and one that falls kOutputDropLimit behind
// (SIGHUP packets pile up) is closed, as lircd drops a client it cannot
// write to. An idle connection costs its descriptor and a few hundred bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Messages.h"
#include "serve/Listener.h"
#include "serve/LircProtocol.h"

namespace zecon::cli::serve {

struct TLircOptions {
  // The Unix socket. Its folder is made (0700) when missing, its parent not;
  // the socket is the owner's alone (0600). A stale socket (no one listens)
  // of the same user is replaced; a live one, anything that is no socket, a
  // symbolic link or a file of another user is not.
  std::string SocketPath;
  // [ADDR:]PORT (ADDR an IPv4 or a bracketed IPv6 address, 127.0.0.1 when
  // none; PORT lirc::kDefaultPort when empty; 0 takes a free one); nullopt
  // for no TCP.
  std::optional<std::string> Listen;
  std::string Version;  // VERSION's answer
  Language Lang = Language::English;  // of the start's failures and the log
};

class LircListener : public TListener {
 public:
  // Replies waiting for a slow reader before its commands are no longer read.
  static constexpr std::size_t kOutputLimit = 64 * 1024;
  // Replies waiting before the reader is given up.
  static constexpr std::size_t kOutputDropLimit = 256 * 1024;
  // Connections at once (lircd takes 256); one more is closed at once.
  static constexpr std::size_t kConnectionLimit = 1000;
  // SEND_START's presses before the repeat stops of itself, when no
  // SEND_STOP comes (a client that died holding the key).
  static constexpr int kRepeatLimit = 100;

  // Listens; throws TFailure (exit status 1, the message in options.Lang)
  // when the socket or the TCP port cannot be had.
  LircListener(TService& service, TLircOptions options);
  ~LircListener() override;
  LircListener(const LircListener&) = delete;
  LircListener& operator=(const LircListener&) = delete;

  void AddPollFds(std::vector<pollfd>& fds) override;
  void Serve(const std::vector<pollfd>& fds) override;
  void RegistryChanged() override;

  // The TCP port listened on (the one taken when 0 was asked); 0 for none.
  int TcpPort() const { return tcpPort_; }
  std::size_t Connections() const { return connections_.size(); }
  // Bytes held for all connections: lines read and not yet answered, and
  // replies not yet taken.
  std::size_t HeldBytes() const;
  // The button SEND_START repeats, if any.
  std::optional<TButton> Repeating() const;

 private:
  struct TJob {  // a SEND_ONCE or the first press of a SEND_START
    std::string Line;
    std::vector<TButton> Keys;
    int Count = 1;
    std::size_t Done = 0;  // presses ended well
    bool Waiting = false;  // a press queued, its outcome not yet come
    bool Start = false;    // SEND_START: answered after its first press
  };
  struct TConnection {
    int Fd = -1;
    std::uint64_t Serial = 0;
    lirc::TLineSplitter Splitter;
    std::vector<lirc::TLineSplitter::TLine> Lines;
    std::size_t NextLine = 0;
    std::string Out;
    std::optional<TJob> Job;
    bool InputEnded = false;
    bool Dead = false;
    bool Pumping = false;
  };
  struct TRepeat {
    TButton Button;
    std::uint64_t Generation = 0;
    int Presses = 0;
  };

  void ListenUnix();
  void ListenTcp(const std::string& listen);
  void Accept(int listening);
  void Read(TConnection& c);
  void Flush(TConnection& c);
  void Send(TConnection& c, const std::string& bytes);
  void Pump(TConnection& c);
  void Answer(TConnection& c, const lirc::TLineSplitter::TLine& line);
  void QueueNext(TConnection& c);
  void JobPressEnded(std::uint64_t serial, const TPressOutcome& outcome);
  // `answerTo` (a connection's serial, 0 for none) hears how the press
  // ended: the first of a SEND_START.
  void QueueRepeat(std::uint64_t generation, std::uint64_t answerTo, const std::string& line);
  void RepeatPressEnded(std::uint64_t generation, std::uint64_t answerTo, const std::string& line,
                        const TPressOutcome& outcome);
  TConnection* BySerial(std::uint64_t serial);
  void Sweep();
  [[noreturn]] void Fail(std::string_view japanese, std::initializer_list<std::string_view> args);

  TService& service_;
  TLircOptions options_;
  int unixFd_ = -1;
  int tcpFd_ = -1;
  int tcpPort_ = 0;
  dev_t socketDev_ = 0;  // the socket file made, removed at the end only if still it
  ino_t socketIno_ = 0;
  std::map<int, TConnection> connections_;  // by descriptor
  std::uint64_t nextSerial_ = 1;
  std::optional<TRepeat> repeat_;
  std::uint64_t nextGeneration_ = 1;
  int depth_ = 0;  // inside Serve or a press's callback: connections are swept after
  bool toldFull_ = false;
  // Callbacks of presses still queued when the listener is gone find this
  // expired and do nothing.
  std::shared_ptr<LircListener*> self_;
};

}  // namespace zecon::cli::serve
