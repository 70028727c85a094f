#pragma once
// What a cloud said when it refused a request. The large clouds write their refusals in a few
// shapes: {"error":{"code":"AuthorizationFailed","message":"..."}} (Azure Resource Manager),
// {"error":{"code":403,"message":"...","status":"PERMISSION_DENIED"}} (Google APIs) and
// {"error":"invalid_client","error_description":"..."} (OAuth 2.0 token endpoints).
#include <optional>
#include <string>
#include <string_view>

#include "core/net/error.h"

namespace veydrin::net {

struct ErrorAnswer {
  std::string code;  // the provider's code ("AuthorizationFailed", "PERMISSION_DENIED", "invalid_grant")
  std::string message;
};

// The code and message of a JSON error body, or nullopt for a body in none of the shapes above.
std::optional<ErrorAnswer> read_error_answer(std::string_view body);

// A service error for an answer outside 200 to 299 (or a 2xx that carries an error body):
// "{Provider} API {path} failed ({status}): {code}: {message}", or the start of the body when
// it is in no known shape. The error keeps the status and the provider's code.
Error service_error(std::string_view provider, std::string_view path, long status, std::string_view body);

}  // namespace veydrin::net
