#include "core/net/error.h"

namespace veydrin::net {

std::string_view short_text(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::construction:
      return "failed to construct request";
    case ErrorKind::dispatch:
      return "dispatch failure";
    case ErrorKind::timeout:
      return "request has timed out";
    case ErrorKind::response:
      return "response error";
    case ErrorKind::service:
      return "service error";
  }
  return "dispatch failure";
}

Error::Error(ErrorKind kind, const std::string& detail, int status, std::string code)
    : std::runtime_error(std::string(net::short_text(kind)) + ": " + detail),
      kind_(kind),
      status_(status),
      code_(std::move(code)) {}

std::string_view Error::short_text() const { return net::short_text(kind_); }

}  // namespace veydrin::net
