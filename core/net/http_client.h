#pragma once
// The one HTTP client of the program, over libcurl. Every call names its route and its time
// limits; TLS peers are always verified (the system CA bundle plus an optional extra CA file);
// redirects are followed only on request. Transport failures throw net::Error with texts built
// from libcurl's result code ("timed out", "connection refused", "dns error", "proxy", "tls" ...)
// and never the URL. An HTTP error status is an answer, not an exception: callers judge it.
// A bearer token or password never crosses a network in clear: a request that carries one goes
// over plain http only to a loopback address, whoever built it (see Request::carries_secret).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/error.h"
#include "core/net/route.h"

namespace veydrin::net {

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};
using Headers = std::vector<Header>;

// The first value of a header, the name compared without letter case.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// The refusal of a request that would send a token or password over plain http elsewhere than
// to this machine.
inline constexpr std::string_view kPlainHttpSecretRefusal =
    "refused: a token or password goes over plain http only to a loopback address (127.0.0.1, ::1, "
    "localhost); use https";

struct Limits {
  std::chrono::milliseconds connect{10'000};  // TCP (and proxy) connect, TLS handshake included
  std::chrono::milliseconds total{60'000};    // the whole exchange
  // When non-zero, a transfer that receives nothing for this long ends as timed out: for long
  // downloads whose total limit is generous.
  std::chrono::milliseconds stall{0};
};

struct Request {
  std::string method = "GET";  // "HEAD" sends no body and reads none
  std::string url;
  Headers headers;
  std::string body;
  Route route;
  Limits limits;
  // The URL or body carries a token, key or password (a login form, a token in the path). Such a
  // request, like one whose headers carry a bearer token or password (Authorization with the
  // Bearer, Basic, Token or Bot scheme, X-Auth-Token and the like), is refused before anything
  // is sent when its address is plain http to a host other than 127.0.0.0/8, ::1 or localhost.
  // Signed requests (their Authorization holds a signature, not the key) are not affected, nor
  // is the proxy's own authentication, which the route carries.
  bool carries_secret = false;
  // At most 5 hops, http and https only. A hop to another origin (scheme, host or port) sends
  // none of `headers`, so credentials stay with the host they were meant for; https never
  // follows to http.
  bool follow_redirects = false;
  // The most answer bytes kept in Response::body; more fails as "answer too large". Streaming
  // callers (on_body) keep their own limit.
  std::size_t max_answer_bytes = 32u << 20;
  // Streaming: when set, the answer body is handed over in pieces instead of being kept in
  // Response::body. Returning false stops the transfer (net::Error, dispatch).
  std::function<bool(std::string_view chunk)> on_body;
  // Called once the final answer's status line and headers are in, before its body, so a
  // streaming caller can judge the answer first. Returning false stops the transfer.
  std::function<bool(long status, const Headers& headers)> on_head;
  // Called as bytes arrive: received so far, and the announced length when known. Returning
  // false stops the transfer.
  std::function<bool(std::uint64_t received, std::optional<std::uint64_t> total)> on_progress;
};

struct Response {
  long status = 0;
  Headers headers;  // of the final answer, in arrival order
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
  bool ok() const { return status >= 200 && status < 300; }
};

struct ClientOptions {
  std::string extra_ca_file;  // PEM; trusted in addition to the system bundle (tests inject theirs)
  // Tests only: "host:port:connect-host:connect-port" entries that send a name to another
  // address (a fake on 127.0.0.1) while the URL, Host header and TLS name stay as they are.
  std::vector<std::string> connect_to;
};

class HttpClient {
 public:
  HttpClient() : HttpClient(ClientOptions{}) {}
  explicit HttpClient(ClientOptions options);

  // Sends one request and waits for the whole answer. Throws net::Error: construction (bad URL,
  // CR/LF in a header, bad limits), dispatch, timeout. Safe to call from several threads.
  Response send(const Request& request) const;

  const ClientOptions& options() const;

 private:
  struct Impl;
  // One exchange; when it is a hop to follow, its target goes to `redirect_to`.
  Response perform(const Request& request, std::optional<std::string>* redirect_to) const;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace veydrin::net
