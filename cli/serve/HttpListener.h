// SPDX-License-Identifier: GPL-3.0-or-later
// The phone page of zecon-cli serve: an HTTP listener (libmicrohttpd, run in
// the service's own poll loop through its one epoll descriptor) that serves
// the operation page's remote as one page built into the program, the
// buttons as JSON, the results of every press as Server-Sent Events, and
// one endpoint that presses a button. Everything but the page itself needs
// the access token in an Authorization header; the token is kept in the
// user's state folder so that a bookmarked address keeps working.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Messages.h"
#include "serve/Listener.h"

namespace zecon::cli::serve {

// Where the page listens: [ADDR:]PORT, ADDR an IPv4 address, a host name or
// an IPv6 address in brackets; without one, 127.0.0.1.
struct THttpAddress {
  std::string Host;  // as given, without brackets
  int Port = 0;
};
std::optional<THttpAddress> ParseHttpAddress(const std::string& text);

struct THttpOptions {
  THttpAddress Address;
  std::string CertFile, KeyFile;  // both or neither: TLS
  std::string Token;
  Language LogLanguage = Language::English;
  // The bounds of what a client may hold: a connection that sends nothing
  // for this long is closed (a request that is slow to come, an idle
  // keep-alive); the event streams are exempt while they wait.
  unsigned IdleSeconds = 5;
  unsigned MaxConnections = 32;
};

// Why the listener could not start (the log's language), or the listener.
struct THttpStart {
  std::unique_ptr<TListener> Listener;
  std::string Failure;
  int BoundPort = 0;  // the port listened on (the one the system chose for port 0)
};
THttpStart StartHttpListener(TService& service, const THttpOptions& options);

// The access token: read from $XDG_STATE_HOME/zecon/http-token, or made
// (24 random bytes from getrandom, base64url) and written there (0600, the
// folders 0700, through a save that leaves no half-written file) when there
// is none yet or `renew` is set. Throws EInOutError when it cannot be kept.
std::string HttpToken(bool renew);
std::string HttpTokenPath();

// The address a phone opens: http(s)://HOST:PORT/#token=TOKEN, an IPv6
// host in brackets.
std::string HttpStartLine(const std::string& host, int port, const std::string& token, bool tls);

// The hosts to open for a listening address: the address itself, or, for
// a wildcard (0.0.0.0, ::), this machine's own addresses that are not its
// loopback (IPv4 first); the loopback when it has no other.
std::vector<std::string> HttpHostsToOpen(const std::string& listenHost);

// The text as a QR code for a terminal: two rows of modules a line, drawn
// with half blocks (dark on light, with the quiet zone), each line ending in
// "\n"; empty when the text does not fit in a code.
std::string QrCodeText(const std::string& text);

}  // namespace zecon::cli::serve
