#pragma once
// An independent check of Exoscale's API v2 request signature (EXO2-HMAC-SHA256), written from
// the provider's description of the scheme: the Authorization header lists credential=,
// optionally signed-query-args=, expires= and signature=; the signature is the Base64
// HMAC-SHA256, under the API secret, of "{METHOD} {path}\n{body}\n{values of the signed query
// arguments, in the listed order}\n\n{expires}". OpenSSL computes the HMAC here.
#include <cstdint>
#include <string>

#include "tests/support/fake_http_server.h"

namespace veydrin::testing {

// Whether the request carries a signature of `api_key` and `secret` that has not expired at
// `now` (Unix seconds) and lists exactly the query arguments the request carries.
bool exoscale_v2_signed_by(const FakeRequest& request, const std::string& api_key, const std::string& secret,
                           std::int64_t now);

// The API's refusal of a request whose signature does not verify.
inline FakeResponse exoscale_v2_refusal() { return json_answer(R"({"message":"Invalid request signature"})", 403); }

}  // namespace veydrin::testing
