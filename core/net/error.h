#pragma once
// The one error type of every outgoing call: transport failures, refused requests, answers that
// cannot be read and error answers of a service. what() is the detailed text (never a URL);
// short_text() is the short kind that some callers show on its own.
#include <stdexcept>
#include <string>
#include <string_view>

namespace veydrin::net {

enum class ErrorKind {
  construction,  // the request could not be built (bad URL, CR/LF in a header, bad argument)
  dispatch,      // nothing usable came back: connection, DNS, proxy, TLS
  timeout,       // a time limit ran out
  response,      // an answer came but could not be read
  service,       // the service answered with an error status or error body
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& detail, int status = 0, std::string code = {});

  ErrorKind kind() const { return kind_; }
  int status() const { return status_; }             // HTTP status of a service error, else 0
  const std::string& code() const { return code_; }  // the service's error code, may be empty
  std::string_view short_text() const;               // "service error", "dispatch failure", ...

 private:
  ErrorKind kind_;
  int status_;
  std::string code_;
};

std::string_view short_text(ErrorKind kind);

}  // namespace veydrin::net
