#pragma once
// A request and an answer of the local API as the router sees them, the same for HTTP/1.1 and
// HTTP/2: both transports translate into these, so routing, the access gate and the handlers
// never see a wire format.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veydrin::api {

struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // as sent, still percent-encoded, without the query
  std::string query;   // as sent, without "?"; empty when there is none
  // Header names in lower case, in arrival order; repeated headers stay separate.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The body went past the limit: it was discarded unread and `body` is empty.
  bool body_too_large = false;
  std::string peer_ip;  // the TCP peer's address, without port

  // The first header of that name (given in lower case).
  const std::string* header(std::string_view lower_name) const {
    for (const auto& [name, value] : headers) {
      if (name == lower_name) return &value;
    }
    return nullptr;
  }
};

struct ApiResponse {
  int status = 200;
  std::string content_type;  // empty: no Content-Type header
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // HEAD: headers (and the length) of the GET answer, no body on the wire.
  bool omit_body = false;
};

// The limits every transport enforces before a request reaches the router.
inline constexpr std::size_t max_body_bytes = 65536;
inline constexpr std::size_t max_header_bytes = 16 * 1024;
inline constexpr unsigned max_http2_streams = 100;

}  // namespace veydrin::api
