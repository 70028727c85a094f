#pragma once
// The fake AWS endpoint's own check of Signature Version 4, written from AWS's description of
// the signing process (canonical request, string to sign, signing key derivation) on OpenSSL's
// SHA-256 and HMAC alone. It never calls the program's signer or its URL encoding: a fault there
// must not pass on both sides.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_http_server.h"

namespace veydrin::testing::sigv4 {

struct Verdict {
  std::string refusal;                            // empty when the signature holds
  std::string access_key, date, region, service;  // the credential scope, once it could be read
};

// Checks the request's Authorization header with the secret of its access key (nullopt for a
// key that is not known).
Verdict verify(const FakeRequest& request,
               const std::function<std::optional<std::string>(std::string_view access_key)>& secret_of);

// The steps, each as AWS documents it, for tests against AWS's published examples.
// `signed_headers` are lower-case and sorted; S3 signs its path encoded once, other services twice.
std::string canonical_request(const FakeRequest& request, const std::vector<std::string>& signed_headers, bool s3,
                              std::string_view payload_hash);
std::string string_to_sign(std::string_view amz_date, std::string_view scope, std::string_view canonical_request);
std::string signing_key_hex(std::string_view secret, std::string_view date, std::string_view region,
                            std::string_view service);

}  // namespace veydrin::testing::sigv4
