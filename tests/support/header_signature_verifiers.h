#pragma once
// Verifiers of the header signatures of Baidu AI Cloud (bce-auth-v1), Volcengine (HMAC-SHA256),
// Tianyi Cloud's OpenAPI (EOP) and S3 signature version 2, each written from its provider's
// published signing rules with OpenSSL called directly, never through the program's signers: a
// fault there must not pass on both sides. Each answers with the reason it refuses a request, or
// the empty text when the signature holds for the keys given.
#include <string>
#include <string_view>

#include "tests/support/fake_http_server.h"

namespace veydrin::testing {

struct FakeKeys {
  std::string access_key = "test-access-key";
  std::string secret_key = "test-secret-key";
};

// bce-auth-v1 with whatever headers the request lists as signed (the documented default set when
// it lists none); the timestamp of the authorization must equal x-bce-date when that is sent.
std::string bce_refusal(const FakeRequest& request, const FakeKeys& keys);

// The Volcengine signature; `region` and `service` are what the credential scope must name.
std::string volcengine_refusal(const FakeRequest& request, const FakeKeys& keys, std::string_view region,
                               std::string_view service);

// Tianyi's EOP header signature (Eop-Authorization over the signed headers, which must include
// ctyun-eop-request-id and eop-date, the sorted query and the body's SHA-256, keyed through the
// eop-date, the access key and the day), as the cloud's signing guide describes it.
std::string eop_refusal(const FakeRequest& request, const FakeKeys& keys);

// S3 signature version 2 over the Date header and the resource, the bucket read from a Host of
// the form "{bucket}.{service_host}" (none when the Host is the service host itself).
std::string s3v2_refusal(const FakeRequest& request, const FakeKeys& keys, std::string_view service_host);

}  // namespace veydrin::testing
