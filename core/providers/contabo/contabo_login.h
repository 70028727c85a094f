#pragma once
// Contabo requests carry a bearer token: the account's own, or one obtained just before each
// request by a password-grant login at the API's base address. Obtained tokens are never kept.
#include <optional>
#include <string>

#include "core/json/value.h"

namespace veydrin::rest_template {
class TemplateScanner;
}

namespace veydrin::contabo {

// The first non-empty text among "access_token", "token", "data.access_token", "data.token".
std::optional<std::string> extract_token(const json::Value& reply);

// The account's token when it has one (nothing is sent). Otherwise tries "/auth/login", "/login",
// "/oauth2/token" and "/auth/token", each with a JSON body and then a form body, and answers the
// first token a 2xx reply carries. Throws "Contabo credentials required: token or
// username/password" without a user name and password, and "Contabo authentication failed" when
// no attempt yields a token; why each attempt failed is not kept (it may echo the password).
std::string authenticate(const rest_template::TemplateScanner& scanner);

}  // namespace veydrin::contabo
