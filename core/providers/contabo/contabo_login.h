#pragma once
// Contabo requests carry a bearer token: the account's own, or one obtained just before each
// request by a password grant at Contabo's separate login host. Obtained tokens are never kept.
#include <optional>
#include <string>

#include "core/json/value.h"

namespace veydrin::rest_template {
class TemplateScanner;
}

namespace veydrin::contabo {

// The endpoint-override service that stands in for the login host in tests.
inline constexpr const char* kLoginService = "login";
// The token endpoint of Contabo's login host.
inline constexpr const char* kLoginUrl = "https://auth.contabo.com/auth/realms/contabo/protocol/openid-connect/token";

// The first non-empty text among "access_token", "token", "data.access_token", "data.token".
std::optional<std::string> extract_token(const json::Value& reply);

// The account's token when it has one (nothing is sent). Otherwise one form-encoded password
// grant (client_id, client_secret, username, password) to the scanner's login address, and the
// access token of its 2xx reply. Throws the member's credential text unless all four are there,
// and "Contabo authentication failed ({status})" when the login gives no token; the reply's body
// is not kept (it may echo the password).
std::string authenticate(const rest_template::TemplateScanner& scanner);

}  // namespace veydrin::contabo
