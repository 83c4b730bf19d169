// SPDX-License-Identifier: GPL-3.0-or-later
#include "serve/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <qrencode.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "core/files/Errors.h"
#include "core/files/RecoveryCopies.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/PanelCaptions.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"
#include "serve/PageAssets.h"

namespace zecon::cli::serve {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// A press or the clock is a few dozen bytes of JSON.
constexpr std::size_t kBodyLimit = 4096;
// What one connection may hold for its request line and headers; a request
// beyond it is answered 431 by the library.
constexpr std::size_t kConnectionMemory = 16 * 1024;
// An event stream with nothing to say says so this often, so that a phone
// that went away is noticed and its connection freed.
constexpr auto kKeepAlive = std::chrono::seconds(15);
// A wrong token is logged once in this span; the others are counted.
constexpr auto kWrongTokenLogSpan = std::chrono::seconds(10);
// Start applies this bound, 1 MiB, to the certificate and to the key separately.
constexpr std::size_t kCertificateFileLimit = 1 << 20;
// 24 bytes are 192 bits, exactly 32 digits of Base64Url with no bits left over. 32 is also the
// shortest text IsTokenText accepts: with fewer bytes HttpToken would reject its own saved token
// and make a new one at every call.
constexpr std::size_t kTokenBytes = 24;

// The categories a press may name. QueuePress checks against this list before it asks for the
// category's button count.
const char* const kCategories[] = {"TV1", "TV2", "VTR1", "VTR2", "USER"};

constexpr char kWrongTokenText[] = "アクセストークンが違います";

// The picture of a picture button: the window's, by its name.
const char* PictureOf(std::string_view category, int number) {
  if (category == "TV1" || category == "VTR1") {
    if (number == 14) return "TvChUp";
    if (number == 15) return "TvChDown";
  }
  if (category == "VTR2") {
    static const char* const vtr[] = {"REW", "Play", "FF", "Rec", "Stop", "Pause"};
    // The array starts at button 2: number 2 gives REW and number 7 gives Pause. The range test
    // before it keeps the index within the six names.
    if (number >= 2 && number <= 7) return vtr[number - 2];
  }
  return nullptr;
}

// Folds A to Z alone, without the locale, so the bytes of other UTF-8 characters must match
// exactly. The sizes are compared first because std::equal is given no end for b and would read
// past a shorter one.
bool SameAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Compares every byte whatever the first difference, so that the time an
// answer takes says nothing about how much of a guess was right.
bool SameSecret(std::string_view given, std::string_view secret) {
  if (given.size() != secret.size()) return false;
  // Collects the differing bits of all bytes. It is volatile so that the compiler may not shorten
  // the loop once a difference is known.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    difference = difference | static_cast<unsigned char>(given[i] ^ secret[i]);
  return difference == 0;
}

// Base64 with - and _ and without padding, so the text can stand in a URL as it is. Each byte adds
// 8 bits and each digit takes 6 from the top; bits already used are cut off by the mask. A rest is
// filled with zeros on the right: the single byte 0xFF gives 63 and then binary 110000, which is
// "_w".
std::string Base64Url(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    bits = (bits << 8) | bytes[i];
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += digits[(bits >> count) & 63];
    }
  }
  if (count > 0) out += digits[(bits << (6 - count)) & 63];
  return out;
}

// Tells whether a saved token can be used: 32 to 256 characters of the Base64Url alphabet.
// HttpToken replaces a file whose text fails this, for example an empty or cut one.
bool IsTokenText(std::string_view text) {
  return text.size() >= 32 && text.size() <= 256 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

// getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from what it has. Any other failure throws: callers never get a string whose tail is still
// zeros.
std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(bytes.data() + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EInOutError(InOutParts(Japanese(TMessage::CannotWriteFile), "getrandom", errno));
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

// The client's numeric address without its port, for the log. An address of another family, or one
// the library cannot tell, gives "?".
std::string PeerOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "?";
  char host[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, host, sizeof host);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, host, sizeof host);
  return host[0] ? host : "?";
}

// A missing header and an empty one both come back as an empty string; callers such as SameOrigin
// treat the two alike.
std::string Header(MHD_Connection* connection, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
  return value ? value : "";
}

// Compact JSON on a single line. The event streams rely on that, since a line break would end
// their data field; breaks inside strings are escaped by JSON. Invalid UTF-8 is replaced by
// U+FFFD, where the library's default would throw in the middle of a callback.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The page's texts and pictures, the same for every request: the window's
// words and the window's SVGs.
json PageData() {
  json texts = {
      {"tv", kTvGroupCaption},
      {"vtr", kVtrGroupCaption},
      {"volume", kVolumeCaption},
      {"user", kUserGroupCaption},
      {"switch", kTvVtrCaption},
      {"clock", Japanese(TMessage::SetClockFromPc)},
      {"waiting", "送信を待っています"},
      {"maker", Japanese(TMessage::MakerLabel)},
      {"noToken", "アドレスにアクセストークンがありません"},
      {"wrongToken", kWrongTokenText},
      {"disconnected", "サービスとの接続が切れました"},
  };
  json panels = json::object();
  for (const char* category : {"TV1", "TV2", "VTR2"}) {
    json buttons = json::array();
    for (int n = 1; n <= PanelButtonCount(category); ++n) {
      json button = {{"number", n}, {"caption", SjisToUtf8(PanelCaption(category, n))}};
      // Buttons without a picture get no "picture" key at all, rather than a null.
      if (const char* picture = PictureOf(category, n)) button["picture"] = picture;
      buttons.push_back(std::move(button));
    }
    panels[category] = std::move(buttons);
  }
  json pictures = json::object();
  for (const page::TAsset& picture : page::kPictures) pictures[std::string(picture.Name)] = std::string(picture.Text);
  return {{"texts", texts}, {"panels", panels}, {"pictures", pictures}, {"userButtons", kUserButtons}};
}

// 16 random bytes, 22 digits. AnswerPage takes a new one for each page it serves and puts the same
// value in the page and in its Content-Security-Policy header.
std::string NewNonce() {
  const std::string bytes = RandomBytes(16);
  return Base64Url(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// One connection as the listener follows it: when its present request began
// to come, and whether that request has come whole.
struct TConnection {
  MHD_Connection* Connection = nullptr;
  Clock::time_point Since;
  bool Whole = false;  // answered or being answered: no longer bound by the idle time
};

// What a request has gathered between the library's calls.
struct TRequest {
  // Points into the listener's connections_. A std::map does not move its entries, so the pointer
  // holds while other connections come and go. It stays null when the connection was not found
  // there.
  TConnection* Connection = nullptr;
  std::string Body;
  bool TooLarge = false;
  // Set just before Route is called. The library may call OnRequest again for the same request,
  // and this keeps it from being routed twice.
  bool Answered = false;
};

class THttpListener;

// An event stream: what is still to be sent, and whether the connection
// waits, suspended, for more.
struct TEventStream {
  THttpListener* Listener = nullptr;
  MHD_Connection* Connection = nullptr;
  std::string Pending;
  bool Suspended = false;
  bool Gone = false;  // the client hung up while the stream waited
};

// A press answered once its exchange has ended; dropped when the listener
// ends first.
struct TPendingPress {
  THttpListener* Listener = nullptr;
  MHD_Connection* Connection = nullptr;
};

// The daemon is started without a thread of its own: the library works inside MHD_run, and its
// callbacks run on the thread that calls Serve. The fields therefore have no lock, and the methods
// must be called from that one thread. After Start, each round of the caller's loop takes the
// descriptors from AddPollFds and the waiting time from NextDeadlineMs, polls, and hands the
// result to Serve.
class THttpListener : public TListener {
 public:
  THttpListener(TService& service, THttpOptions options)
      : service_(service), o_(std::move(options)), pageData_(Dump(PageData())) {}

  // Takes the listener down in an order the library accepts: waiting presses are answered 503 and
  // resumed, the streams are woken, one MHD_run lets them move on, and then the daemon is stopped.
  // Nothing is to be done when Start failed and there is no daemon.
  ~THttpListener() override {
    if (!daemon_) return;
    // The library may not be stopped while a connection is suspended.
    for (const auto& press : pending_) {
      // The service may still hold the callback of this press. It finds no listener here and
      // returns, instead of using one that has been destroyed.
      press->Listener = nullptr;
      Answer(press->Connection, MHD_HTTP_SERVICE_UNAVAILABLE, Refusal(MHD_HTTP_SERVICE_UNAVAILABLE));
      MHD_resume_connection(press->Connection);
    }
    pending_.clear();
    // Set before the streams are woken: ReadEvents then ends a stream that has nothing left to
    // send, where it would otherwise suspend the connection again.
    stopping_ = true;
    for (TEventStream* stream : streams_) Wake(*stream);
    MHD_run(daemon_);
    // Closes what is still open. FreeEvents may run in here and erase from streams_, which still
    // exists because members are destroyed after this body.
    MHD_stop_daemon(daemon_);
  }

  // Returns an empty string once the daemon listens, otherwise the reason as text for
  // StartHttpListener to put in its message. boundPort is set on success alone.
  std::string Start(int& boundPort) {
    unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (!o_.CertFile.empty()) {
      // A libmicrohttpd built without TLS cannot serve a certificate. Starting anyway would offer
      // plain HTTP where the options ask for HTTPS.
      if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) return "TLS";
      for (auto [path, into] : {std::pair{&o_.CertFile, &cert_}, std::pair{&o_.KeyFile, &key_}}) {
        try {
          *into = ReadWholeFile(*path, kCertificateFileLimit);
        } catch (const EFileReadError& e) {
          return Say(o_.LogLanguage, Japanese(TMessage::CannotReadNamed),
                     {*path, ReadRefusalReason(e, SayerIn(o_.LogLanguage))});
        }
      }
      flags |= MHD_USE_TLS;
    }
    // The address resolved here, so that a host name names one address.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(o_.Address.Port);
    if (const int rc = getaddrinfo(o_.Address.Host.c_str(), port.c_str(), &hints, &found); rc != 0 || !found)
      return gai_strerror(rc);
    sockaddr_storage address{};
    // The first address found is the one used. It is copied because freeaddrinfo below releases
    // the list.
    std::memcpy(&address, found->ai_addr, std::min<std::size_t>(found->ai_addrlen, sizeof address));
    const bool ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);
    if (ipv6) flags |= MHD_USE_IPv6;

    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        // The library's own bound kept above ours, so that it never stops
        // accepting: one over ours is accepted and closed at once.
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(o_.MaxConnections + 8), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(o_.IdleSeconds), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(kConnectionMemory), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&OnConnection), this},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&OnCompleted), this},
    };
    // The two options take NUL-terminated PEM text, which data() of a std::string gives. The texts
    // are members, so they outlive this call.
    if (flags & MHD_USE_TLS) {
      items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, cert_.data()});
      items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, key_.data()});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(flags, static_cast<std::uint16_t>(o_.Address.Port), &OnAccept, this, &OnRequest,
                               this, MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!daemon_) return std::strerror(errno != 0 ? errno : EADDRNOTAVAIL);
    const MHD_DaemonInfo* epoll = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
    // The library gathers its sockets in one epoll descriptor. The caller needs to poll just this
    // one for them; -1 means there is none and AddPollFds leaves it out.
    epollFd_ = epoll ? epoll->epoll_fd : -1;
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    // The port as the library reports it, or the one asked for when it reports none.
    boundPort = bound ? bound->port : o_.Address.Port;
    nextKeepAlive_ = Clock::now() + kKeepAlive;
    return {};
  }

  void AddPollFds(std::vector<pollfd>& fds) override {
    if (epollFd_ >= 0) fds.push_back({epollFd_, POLLIN, 0});
    // A waiting stream is out of the library's loop, which would not see its
    // client hang up: watched here, so that its place is freed at once.
    for (TEventStream* stream : streams_)
      if (stream->Suspended)
        if (const int fd = SocketOf(stream->Connection); fd >= 0) fds.push_back({fd, POLLRDHUP, 0});
  }

  // One round of work, with the descriptors AddPollFds gave and the events poll found. Hang-ups,
  // late requests and keep-alives are handled before MHD_run, so that what they change is acted on
  // in this same round. runSoon_ is cleared first because the steps below may set it again to ask
  // for another round.
  void Serve(const std::vector<pollfd>& fds) override {
    runSoon_ = false;
    for (TEventStream* stream : streams_) {
      if (!stream->Suspended) continue;
      const int fd = SocketOf(stream->Connection);
      const auto ready = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) {
        return p.fd == fd && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLIN)) != 0;
      });
      if (ready == fds.end()) continue;
      // Marked before waking: ReadEvents looks at Gone first and ends the response with an error,
      // so the library closes the connection and FreeEvents drops the stream.
      stream->Gone = true;
      Wake(*stream);
    }
    const Clock::time_point now = Clock::now();
    // A request that has not come whole in the idle time is cut off, however
    // slowly its bytes trickle in: its socket shut, the library closes it.
    for (auto& [connection, state] : connections_) {
      if (state.Whole || now - state.Since < std::chrono::seconds(o_.IdleSeconds)) continue;
      // The socket is shut and not closed, because the descriptor belongs to the library. Closed
      // here, its number could go to another file while the library still used it.
      if (const int fd = SocketOf(connection); fd >= 0) shutdown(fd, SHUT_RDWR);
      state.Whole = true;  // shut once
    }
    if (now >= nextKeepAlive_) {
      nextKeepAlive_ = now + kKeepAlive;
      // A line that starts with a colon is a comment in an event stream; the browser's parser
      // ignores it. It still causes a write, which fails in time when the client has gone.
      for (TEventStream* stream : streams_) Send(*stream, ": keep-alive\n\n");
    }
    MHD_run(daemon_);
  }

  void RegistryChanged() override {
    // The whole registry is sent, not what changed, in the same form as the answer of
    // /api/buttons. The blank line at the end is what makes the client deliver the event.
    const std::string event = "event: registry\ndata: " + Dump(ButtonsJson()) + "\n\n";
    for (TEventStream* stream : streams_) Send(*stream, event);
  }

  // Tells all open pages about the end of a press, including presses that did not come from them.
  // A null button stands for the clock, and the event then has "clock" in place of "button".
  void PressEnded(const TButton* button, const TPressOutcome& outcome) override {
    json event = {{"sent", outcome.Sent}, {"result", outcome.Result}};
    if (button) {
      event["button"] = ButtonJson(*button);
    } else {
      event["clock"] = true;
    }
    const std::string text = "event: press\ndata: " + Dump(event) + "\n\n";
    for (TEventStream* stream : streams_) Send(*stream, text);
  }

  // How long the caller may wait in poll: 0 for at once, -1 for no limit, otherwise milliseconds
  // until the earliest of the next keep-alive, the idle limit of an unfinished request and the
  // library's own timeout. A limit left out here would be noticed late, when something else woke
  // the loop.
  int NextDeadlineMs() const override {
    if (runSoon_) return 0;
    const Clock::time_point now = Clock::now();
    auto until = [&](Clock::time_point at) {
      // The cast rounds down, so one millisecond is added: with 0.4 ms left the answer is 1, not
      // 0, and the loop does not spin until the moment comes. A moment already past gives 0.
      return static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1));
    };
    int deadline = -1;
    auto earliest = [&](int ms) { deadline = deadline < 0 ? ms : std::min(deadline, ms); };
    if (!streams_.empty()) earliest(until(nextKeepAlive_));
    for (const auto& [connection, state] : connections_)
      if (!state.Whole) earliest(until(state.Since + std::chrono::seconds(o_.IdleSeconds)));
    MHD_UNSIGNED_LONG_LONG library = 0;
    // Held to 60000 ms so that the library's wider type fits an int. Waking early does no harm, as
    // the time is worked out anew each round.
    if (MHD_get_timeout(daemon_, &library) == MHD_YES)
      earliest(static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library, 60000)));
    return deadline;
  }

 private:
  static int SocketOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info ? info->connect_fd : -1;
  }

  // ---- The library's callbacks ----------------------------------------------

  static MHD_Result OnAccept(void* self, const sockaddr*, socklen_t) {
    auto* listener = static_cast<THttpListener*>(self);
    // Answering MHD_NO makes the library close the new socket at once. The count is that of
    // connections_, which OnConnection keeps.
    return listener->connections_.size() < listener->o_.MaxConnections ? MHD_YES : MHD_NO;
  }

  // Keeps connections_ in step with the library: an entry from the start of a connection to its
  // close. The idle time of its first request begins here, before any byte of it has come.
  static void OnConnection(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto* listener = static_cast<THttpListener*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
      listener->connections_[connection] = {connection, Clock::now(), false};
    else
      listener->connections_.erase(connection);
  }

  static void OnCompleted(void* self, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    auto* listener = static_cast<THttpListener*>(self);
    // The TRequest made by OnRequest is freed here and nowhere else, whether the request was
    // answered or broke off.
    delete static_cast<TRequest*>(*context);
    *context = nullptr;
    // The next request on a kept-alive connection has its own idle time.
    if (auto found = listener->connections_.find(connection); found != listener->connections_.end()) {
      found->second.Since = Clock::now();
      found->second.Whole = false;
    }
  }

  // The library calls this several times for one request. The first call, after the headers,
  // creates the TRequest; the next ones bring pieces of the body; a call with no bytes left means
  // the body is complete and routes the request. Setting *uploadSize to 0 tells the library that
  // the bytes were taken.
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* upload, size_t* uploadSize, void** context) {
    auto* listener = static_cast<THttpListener*>(self);
    auto* request = static_cast<TRequest*>(*context);
    if (!request) {
      request = new TRequest;
      *context = request;
      if (auto found = listener->connections_.find(connection); found != listener->connections_.end())
        request->Connection = &found->second;
      // A body announced too large is refused before it is read.
      const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
      // The announced length alone decides here, so 4097 is refused and 4096 goes on. A body sent
      // without a length passes and is counted piece by piece below.
      if (length && std::strtoull(length, nullptr, 10) > kBodyLimit) request->TooLarge = true;
      if (!request->TooLarge) return MHD_YES;
    }
    if (request->Answered) {
      *uploadSize = 0;
      return MHD_YES;
    }
    // A body that grows too large is read to its end and dropped: the
    // answer waits for it.
    if (*uploadSize > 0) {
      // Tested with the new piece included, before it is appended, so Body never holds more than
      // kBodyLimit bytes.
      if (request->Body.size() + *uploadSize > kBodyLimit) {
        request->TooLarge = true;
        request->Body.clear();
      } else if (!request->TooLarge) {
        request->Body.append(upload, *uploadSize);
      }
      *uploadSize = 0;
      return MHD_YES;
    }
    *uploadSize = 0;
    request->Answered = true;
    // From here on the idle time no longer applies. Without this, Serve would cut off an event
    // stream or a press that is waiting for its exchange.
    if (request->Connection) request->Connection->Whole = true;
    return listener->Route(connection, url, method, *request);
  }

  // ---- Requests ---------------------------------------------------------------

  MHD_Result Route(MHD_Connection* connection, const std::string& url, const std::string& method,
                   const TRequest& request) {
    // The order of the tests matters. The page itself is given without a token: it holds no
    // registry data, and the token stands in the address after "#", which a browser does not send.
    // Everything under /api/ must pass the origin test and then the token before its method is
    // looked at or its work begins.
    if (request.TooLarge) return Refuse(connection, MHD_HTTP_CONTENT_TOO_LARGE);
    const bool get = method == "GET" || method == "HEAD";
    if (url == "/") {
      if (!get) return Refuse(connection, MHD_HTTP_METHOD_NOT_ALLOWED);
      return AnswerPage(connection);
    }
    const bool api = url == "/api/buttons" || url == "/api/events" || url == "/api/press" || url == "/api/clock";
    if (!api) return Refuse(connection, MHD_HTTP_NOT_FOUND);
    // Another site's page may not make the browser ask (a form's POST needs
    // no script and no permission).
    if (!SameOrigin(connection)) return Refuse(connection, MHD_HTTP_FORBIDDEN);
    if (!Authorized(connection))
      return Answer(connection, MHD_HTTP_UNAUTHORIZED, ErrorBody(kWrongTokenText, 1), true);
    const bool post = method == "POST";
    if (url == "/api/buttons") {
      if (!get) return Refuse(connection, MHD_HTTP_METHOD_NOT_ALLOWED);
      return Answer(connection, MHD_HTTP_OK, Dump(ButtonsJson()));
    }
    if (url == "/api/events") {
      if (!get) return Refuse(connection, MHD_HTTP_METHOD_NOT_ALLOWED);
      return AnswerEvents(connection);
    }
    if (!post) return Refuse(connection, MHD_HTTP_METHOD_NOT_ALLOWED);
    if (url == "/api/clock") return QueueClock(connection);
    return QueuePress(connection, request.Body);
  }

  // The Origin a browser sends must be this service's own, as the Host the
  // browser asked for names it; a browser that says where a request comes
  // from must say it comes from here. A client that says neither (curl, a
  // script) is no browser another site could steer.
  static bool SameOrigin(MHD_Connection* connection) {
    const std::string site = Header(connection, "Sec-Fetch-Site");
    // Browsers send "none" when the user opened the address directly. "same-site" and "cross-site"
    // are both turned away: another port of the same host is not the same origin.
    if (!site.empty() && site != "same-origin" && site != "none") return false;
    const std::string origin = Header(connection, MHD_HTTP_HEADER_ORIGIN);
    if (origin.empty()) return true;
    const std::string host = Header(connection, MHD_HTTP_HEADER_HOST);
    return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
  }

  bool Authorized(MHD_Connection* connection) {
    const std::string given = Header(connection, MHD_HTTP_HEADER_AUTHORIZATION);
    constexpr std::string_view kBearer = "Bearer ";
    // The size must exceed that of the prefix, so "Bearer " with nothing after it fails before the
    // comparison. The prefix is matched with its capital letter and single space.
    if (given.size() > kBearer.size() && given.compare(0, kBearer.size(), kBearer) == 0 &&
        SameSecret(std::string_view(given).substr(kBearer.size()), o_.Token))
      return true;
    // Logged, but not so often that a guesser fills the log.
    const Clock::time_point now = Clock::now();
    if (wrongTokens_ == 0 || now - lastWrongTokenLog_ >= kWrongTokenLogSpan) {
      const std::string peer = PeerOf(connection);
      service_.Log(wrongTokens_ == 0
                       ? Say(o_.LogLanguage, "{} からの要求のアクセストークンが違います", {peer})
                       : Say(o_.LogLanguage, "{} からの要求のアクセストークンが違います (この間に他に {} 回)",
                             {peer, std::to_string(wrongTokens_)}));
      lastWrongTokenLog_ = now;
      wrongTokens_ = 0;
    }
    ++wrongTokens_;
    return false;
  }

  // The number in the body is a status of its own, apart from that of HTTP: 0 stands in the answer
  // to a press that was sent, 1 in the errors.
  static std::string ErrorBody(const std::string& message, int status) {
    return Dump({{"error", message}, {"status", status}});
  }
  // A request that is no press, in HTTP's own words.
  static std::string Refusal(unsigned status) { return ErrorBody(MHD_get_reason_phrase_for(status), 1); }
  MHD_Result Refuse(MHD_Connection* connection, unsigned status) {
    return Answer(connection, status, Refusal(status));
  }

  // Queues a complete response. The body is copied, since callers pass temporaries that are gone
  // before the library sends them. MHD_destroy_response gives up this method's own reference; a
  // queued response lives on until the library has sent it. It also serves suspended connections,
  // which must then be resumed by the caller.
  MHD_Result Answer(MHD_Connection* connection, unsigned status, const std::string& body,
                    bool askForToken = false, const char* type = "application/json; charset=utf-8") {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    if (askForToken) MHD_add_response_header(response, MHD_HTTP_HEADER_WWW_AUTHENTICATE, "Bearer");
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Result AnswerPage(MHD_Connection* connection) {
    const std::string nonce = NewNonce();
    std::string html(page::kHtml);
    auto put = [&](std::string_view mark, std::string_view text) {
      const std::size_t at = html.find(mark);
      if (at != std::string::npos) html.replace(at, mark.size(), text);
    };
    // The data stands in a script element of its own: no "</" may end it early.
    std::string data = pageData_;
    // "<\/" means the same as "</" inside a JSON string, so the data reads back unchanged. The
    // step of 3 goes past the text just put in.
    for (std::size_t at = 0; (at = data.find("</", at)) != std::string::npos; at += 3) data.replace(at, 2, "<\\/");
    put("@STYLE@", page::kStyle);
    put("@DATA@", data);
    put("@SCRIPT@", page::kScript);
    // Runs after the other marks are filled, so that a nonce mark inside the inserted style, data
    // or script is replaced as well.
    for (std::size_t at; (at = html.find("@NONCE@")) != std::string::npos;) html.replace(at, 7, nonce);
    MHD_Response* response =
        MHD_create_response_from_buffer(html.size(), html.data(), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "X-Frame-Options", "DENY");
    // Nothing but the page's own script and styles, and requests to itself.
    const std::string policy = "default-src 'none'; script-src 'nonce-" + nonce + "'; style-src 'nonce-" + nonce +
                               "'; connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none';"
                               " frame-ancestors 'none'";
    MHD_add_response_header(response, "Content-Security-Policy", policy.c_str());
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Result AnswerEvents(MHD_Connection* connection) {
    // The first text is ready at once, so the answer's beginning goes out before the stream first
    // waits. "retry" is a field of the event stream format: the client is asked to wait 2000 ms
    // before it connects again.
    auto* stream = new TEventStream{this, connection, "retry: 2000\n\n", false};
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &ReadEvents, stream,
                                                               &FreeEvents);
    if (!response) {
      delete stream;
      return MHD_NO;
    }
    // From here the response owns the stream. If queueing fails, MHD_destroy_response below drops
    // the last reference and FreeEvents takes the stream out of the set and deletes it, so no
    // cleanup is needed here.
    streams_.insert(stream);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
  }

  // The library asks for the next bytes of a stream. Pending text goes out first, even while the
  // listener is stopping; an empty stream then either ends or suspends itself. Returning 0 without
  // suspending would make the library ask again at once, over and over.
  static ssize_t ReadEvents(void* cls, uint64_t, char* buffer, size_t max) {
    auto* stream = static_cast<TEventStream*>(cls);
    if (stream->Gone) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (stream->Pending.empty()) {
      if (!stream->Listener || stream->Listener->stopping_) return MHD_CONTENT_READER_END_OF_STREAM;
      // Nothing to say: the connection waits, out of the library's loop,
      // until an event wakes it.
      MHD_suspend_connection(stream->Connection);
      stream->Suspended = true;
      return 0;
    }
    // Text longer than the buffer goes out in parts: 5000 pending bytes with a max of 4096 leave
    // 904 for the next call.
    const std::size_t n = std::min(max, stream->Pending.size());
    std::memcpy(buffer, stream->Pending.data(), n);
    stream->Pending.erase(0, n);
    return static_cast<ssize_t>(n);
  }

  // Called by the library when it gives up the response, for whatever reason the stream ended. The
  // stream leaves streams_ before it is deleted, as Send and Serve walk through that set.
  static void FreeEvents(void* cls) {
    auto* stream = static_cast<TEventStream*>(cls);
    if (stream->Listener) stream->Listener->streams_.erase(stream);
    delete stream;
  }

  // Appends and does not replace, so events that come while the client is still reading are kept
  // in order. A stream that is not suspended needs no waking: the library will call ReadEvents
  // again.
  void Send(TEventStream& stream, const std::string& text) {
    stream.Pending += text;
    Wake(stream);
  }

  // Resumes a suspended stream and does nothing for others, so a connection is not resumed twice.
  // The library takes up a resumed connection in its next MHD_run; runSoon_ makes NextDeadlineMs
  // return 0 so that this comes without a wait.
  void Wake(TEventStream& stream) {
    if (!stream.Suspended) return;
    stream.Suspended = false;
    MHD_resume_connection(stream.Connection);
    runSoon_ = true;
  }

  // ---- Presses ----------------------------------------------------------------

  MHD_Result QueuePress(MHD_Connection* connection, const std::string& body) {
    // Without exceptions: text that is no JSON gives a discarded value, which is no object and is
    // refused with 400 below. Until then the lookups treat it as having no fields.
    const json asked = json::parse(body, nullptr, false);
    const auto text = [&](const char* name) {
      const auto at = asked.is_object() ? asked.find(name) : asked.end();
      // A field that is missing or not a string counts as empty, which the tests below refuse.
      return at != asked.end() && at->is_string() ? at->get<std::string>() : std::string();
    };
    const std::string maker = text("maker");
    const std::string category = text("category");
    const auto numberAt = asked.is_object() ? asked.find("number") : asked.end();
    const int number = numberAt != asked.end() && numberAt->is_number_integer() ? numberAt->get<int>() : 0;
    if (!asked.is_object())
      return Answer(connection, MHD_HTTP_BAD_REQUEST, ErrorBody(Japanese(TMessage::ButtonNotAllowed), 1));
    if (maker.empty()) return Answer(connection, MHD_HTTP_BAD_REQUEST, ErrorBody(Japanese(TMessage::NoMaker), 1));
    if (std::find(std::begin(kCategories), std::end(kCategories), category) == std::end(kCategories) ||
        number < 1 || number > PanelButtonCount(category))
      return Answer(connection, MHD_HTTP_BAD_REQUEST, ErrorBody(Japanese(TMessage::ButtonNotAllowed), 1));
    const std::vector<TButton>& buttons = service_.Buttons();
    // The maker must match exactly, case included. A button that could exist but has no entry in
    // the registry gets 404, unlike an impossible one, which gets 400.
    const auto found = std::find_if(buttons.begin(), buttons.end(), [&](const TButton& b) {
      return b.Maker == maker && b.Category == category && b.Number == number;
    });
    if (found == buttons.end())
      return Answer(connection, MHD_HTTP_NOT_FOUND, ErrorBody(Japanese(TMessage::NoSendData), 1));
    const json button = ButtonJson(*found);
    return Queue(connection, [&](TService::TDone done) { return service_.QueuePress(*found, std::move(done)); },
                 {{"button", button}});
  }

  MHD_Result QueueClock(MHD_Connection* connection) {
    return Queue(connection, [&](TService::TDone done) { return service_.QueueClock(std::move(done)); },
                 {{"clock", true}});
  }

  // The answer waits, its connection suspended, until the exchange has ended:
  // it says what became of the press, as zecon-cli send --json does.
  template <typename Queuer>
  MHD_Result Queue(MHD_Connection* connection, Queuer queue, json answer) {
    // Shared by pending_ and the callback. Whichever lets go last frees it, so the callback can
    // still look at Listener after the listener has gone.
    auto press = std::make_shared<TPendingPress>(TPendingPress{this, connection});
    // Suspended before the service has the press, so that an answer that
    // comes at once finds the connection waiting for it.
    pending_.insert(press);
    MHD_suspend_connection(connection);
    // Runs once the service knows the outcome. It answers 200 when the signal was sent and 409
    // when it was not, with the reason under "error", and then lets the connection go on.
    const bool queued = queue([press, answer](const TPressOutcome& outcome) mutable {
      THttpListener* listener = press->Listener;
      if (!listener) return;
      // Taken out of pending_ before answering, so that the destructor does not answer and resume
      // the same connection a second time.
      listener->pending_.erase(press);
      if (outcome.Sent) {
        answer["presses"] = 1;
        answer["status"] = 0;
        answer["result"] = outcome.Result;
      } else {
        answer["error"] = outcome.Result;
        answer["status"] = 1;
      }
      listener->Answer(press->Connection, outcome.Sent ? MHD_HTTP_OK : MHD_HTTP_CONFLICT, Dump(answer));
      MHD_resume_connection(press->Connection);
      listener->runSoon_ = true;
    });
    // The service did not take the press. The connection is already suspended, so the 503 is
    // queued on it and it is resumed here.
    if (!queued) {
      pending_.erase(press);
      Answer(connection, MHD_HTTP_SERVICE_UNAVAILABLE, ErrorBody(Japanese(TMessage::QueueFull), 1));
      MHD_resume_connection(connection);
      runSoon_ = true;
    }
    // MHD_YES although the answer may still be to come: MHD_NO would make the library close the
    // connection.
    return MHD_YES;
  }

  static json ButtonJson(const TButton& button) {
    return {{"maker", button.Maker}, {"category", button.Category}, {"number", button.Number}};
  }

  // The registry as the page shows it: each group's makers (as the window's
  // maker boxes list them: sorted, one of those equal but for the case of
  // their letters), the buttons each maker has an entry for, and the USER
  // buttons' comments.
  json ButtonsJson() const {
    // The three groups are there from the beginning, so each has a list in the answer even when
    // the registry is empty.
    std::map<std::string, std::vector<std::string>> makers{{"TV", {}}, {"VTR", {}}, {"USER", {}}};
    json registered = json::object();
    json users = json::object();
    for (const TButton& button : service_.Buttons()) {
      // Drops the last character: TV1 and TV2 both give TV, VTR1 gives VTR. USER has no number and
      // is kept whole. A category that leads to none of the three groups is passed over.
      const std::string group = button.Category == "USER" ? "USER" : button.Category.substr(0, button.Category.size() - 1);
      if (!makers.count(group)) continue;
      std::vector<std::string>& list = makers[group];
      // The spelling met first stays: after "Abc", an entry of "ABC" adds nothing to the list.
      if (std::none_of(list.begin(), list.end(), [&](const std::string& m) { return SameAsciiCase(m, button.Maker); }))
        list.push_back(button.Maker);
      json& numbers = registered[button.Maker][button.Category];
      if (!numbers.is_array()) numbers = json::array();
      // Several entries for the same button give its number once.
      if (std::find(numbers.begin(), numbers.end(), button.Number) == numbers.end()) numbers.push_back(button.Number);
      if (button.Category == "USER" && button.Number >= 1 && button.Number <= kUserButtons) {
        json& comments = users[button.Maker];
        if (!comments.is_array()) comments = json::array();
        while (comments.size() < static_cast<std::size_t>(kUserButtons)) comments.push_back("");
        // The first comment that is not empty wins over later entries for the same button. The
        // array is filled to its full length above, so button n is found at index n - 1 and those
        // without an entry hold "".
        if (comments[button.Number - 1].get<std::string>().empty()) comments[button.Number - 1] = button.Caption;
      }
    }
    json lists = json::object();
    for (auto& [group, list] : makers) {
      // Sorted by byte value, so capital ASCII letters come before small ones.
      std::sort(list.begin(), list.end());
      lists[group] = list;
    }
    return {{"makers", lists}, {"registered", registered}, {"users", users}};
  }

  TService& service_;
  THttpOptions o_;
  // Made once in the constructor; AnswerPage works on a copy.
  std::string pageData_;
  std::string cert_, key_;
  MHD_Daemon* daemon_ = nullptr;
  int epollFd_ = -1;
  // Set when a connection was resumed and the library should run again without waiting for a
  // descriptor.
  bool runSoon_ = false;
  bool stopping_ = false;
  std::map<MHD_Connection*, TConnection> connections_;
  // Not owning: the responses own the streams, and FreeEvents removes each one.
  std::set<TEventStream*> streams_;
  std::set<std::shared_ptr<TPendingPress>> pending_;
  Clock::time_point nextKeepAlive_;
  Clock::time_point lastWrongTokenLog_;
  long wrongTokens_ = 0;
};

}  // namespace

std::optional<THttpAddress> ParseHttpAddress(const std::string& text) {
  THttpAddress address{"127.0.0.1", 0};
  std::string port = text;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find("]:");
    if (close == std::string::npos || close == 1) return std::nullopt;
    address.Host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
    address.Host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // An IPv6 address goes in brackets, so that its last group is no port.
    if (address.Host.empty() || address.Host.find(':') != std::string::npos) return std::nullopt;
  }
  // At most five digits and nothing else, so std::stoi can neither throw nor overflow: the largest
  // is 99999, which the range test refuses. Signs and spaces are turned away here.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  address.Port = std::stoi(port);
  if (address.Port < 1 || address.Port > 65535) return std::nullopt;
  return address;
}

// On failure Listener stays empty and Failure holds the message. The half-made listener is
// destroyed on return, which is harmless as it has no daemon. An IPv6 host is put in brackets so
// that the port can be told apart in the message.
THttpStart StartHttpListener(TService& service, const THttpOptions& options) {
  auto listener = std::make_unique<THttpListener>(service, options);
  THttpStart start;
  const std::string host = options.Address.Host.find(':') != std::string::npos ? "[" + options.Address.Host + "]"
                                                                                : options.Address.Host;
  const std::string failure = listener->Start(start.BoundPort);
  if (!failure.empty()) {
    start.Failure = Say(options.LogLanguage, Japanese(TMessage::CannotListen),
                        {host + ":" + std::to_string(options.Address.Port), failure});
    return start;
  }
  start.Listener = std::move(listener);
  return start;
}

std::string HttpTokenPath() { return StateFolder() + "/http-token"; }

// Returns the saved token, or makes and saves a new one when there is none, when renew is asked
// for, when the file was open to others, or when its text is no token. Throws when the file cannot
// be read or written, so the caller never gets a token that was not saved.
std::string HttpToken(bool renew) {
  const std::string path = HttpTokenPath();
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  // lstat does not follow a symbolic link, so a link is refused here with ELOOP even when it
  // points to a regular file. A directory gives EISDIR.
  if (exists && !S_ISREG(st.st_mode))
    throw EInOutError(InOutParts(Japanese(TMessage::CannotReadFile), path, S_ISDIR(st.st_mode) ? EISDIR : ELOOP));
  // A token others could read is no secret: it is private again, and renewed.
  if (exists && (st.st_mode & 077) != 0) {
    // 077 covers all rights of group and others: mode 0644 is set to 0600 and the token replaced,
    // mode 0600 passes.
    if (::chmod(path.c_str(), 0600) != 0) throw EInOutError(InOutParts(Japanese(TMessage::CannotWriteFile), path, errno));
    renew = true;
  }
  if (exists && !renew) {
    std::string text = ReadWholeFile(path, 4096);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (IsTokenText(text)) return text;
  }
  const std::string bytes = RandomBytes(kTokenBytes);
  const std::string token = Base64Url(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (!exists) {
    // Made private before its first byte: the save then keeps its mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // EEXIST is let through: the file came into being after the lstat above, and its contents are
    // replaced below all the same.
    if (fd < 0 && errno != EEXIST) throw EInOutError(InOutParts(Japanese(TMessage::CannotWriteFile), path, errno));
    if (fd >= 0) ::close(fd);
  }
  // The line break is for people who show the file; reading strips it again.
  ReplaceFileContents(path, token + "\n");
  return token;
}

// The token goes after "#", the part of an address that a browser keeps to itself, so it does not
// appear in the request line. The page has to send it in the Authorization header.
std::string HttpStartLine(const std::string& host, int port, const std::string& token, bool tls) {
  const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return std::string(tls ? "https" : "http") + "://" + shown + ":" + std::to_string(port) + "/#token=" + token;
}

// The hosts to show in addresses that another device can open. A particular host is returned as it
// is; a wildcard is no address to connect to, so the addresses of the machine's interfaces take
// its place. IPv4 comes first, and IPv6 is listed for "::" alone.
std::vector<std::string> HttpHostsToOpen(const std::string& listenHost) {
  if (listenHost != "0.0.0.0" && listenHost != "::" && !listenHost.empty()) return {listenHost};
  std::vector<std::string> v4, v6;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) == 0) {
    for (const ifaddrs* at = all; at; at = at->ifa_next) {
      // An interface may be listed without an address; reading its family would follow a null
      // pointer.
      if (!at->ifa_addr) continue;
      char host[INET6_ADDRSTRLEN] = {};
      if (at->ifa_addr->sa_family == AF_INET) {
        const in_addr& a = reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr;
        if ((ntohl(a.s_addr) >> 24) == 127) continue;
        inet_ntop(AF_INET, &a, host, sizeof host);
        v4.push_back(host);
      } else if (at->ifa_addr->sa_family == AF_INET6 && listenHost == "::") {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(at->ifa_addr)->sin6_addr;
        // A link-local address works only together with the name of an interface, which differs
        // from device to device.
        if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_LINKLOCAL(&a)) continue;
        inet_ntop(AF_INET6, &a, host, sizeof host);
        v6.push_back(host);
      }
    }
    freeifaddrs(all);
  }
  v4.insert(v4.end(), v6.begin(), v6.end());
  // With no network the list would be empty; loopback still lets this machine open the page.
  if (v4.empty()) v4.push_back(listenHost == "::" ? "::1" : "127.0.0.1");
  return v4;
}

// Draws two rows of modules in each line of text, using half blocks, so that the modules look
// about square. Version 0 lets the library choose the smallest code that holds the text, and level
// L adds the least error correction. Returns an empty string when the text cannot be encoded.
std::string QrCodeText(const std::string& text) {
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_L);
  if (!code) return {};
  // Drawn as qrencode -t UTF8 draws: the light modules and the quiet zone are
  // the blocks, so that a terminal's dark background gives the dark modules.
  constexpr int kQuiet = 2;
  const int width = code->width;
  auto dark = [&](int x, int y) {
    // Anything outside the code counts as light, which draws the quiet zone without a case of its
    // own. The lowest bit of a module's byte tells whether it is dark.
    return x >= 0 && y >= 0 && x < width && y < width && (code->data[y * width + x] & 1) != 0;
  };
  std::string out;
  for (int y = -kQuiet; y < width + kQuiet; y += 2) {
    for (int x = -kQuiet; x < width + kQuiet; ++x) {
      const bool top = !dark(x, y);
      // The number of rows is odd, as a QR code's width is. With width 21 the rows run from -2 to
      // 22, 25 in all on 13 lines; the last line has no second row, and its lower half stays
      // blank.
      const bool bottom = y + 1 < width + kQuiet && !dark(x, y + 1);
      out += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
    }
    out += "\n";
  }
  QRcode_free(code);
  return out;
}

}  // namespace zecon::cli::serve
