#pragma once
// AWS Signature Version 4, the one signer for AWS and every store or cloud that speaks it.
// sign_sigv4 adds Host, X-Amz-Date, X-Amz-Content-Sha256 (S3 rules), X-Amz-Security-Token
// (temporary credentials) and Authorization to a request that is otherwise complete.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/http_client.h"

namespace veydrin::net::sign {

struct Credentials {
  std::string access_key_id;
  std::string secret_access_key;
  std::string session_token;  // empty for long-term keys
  bool operator==(const Credentials&) const = default;
};

struct SigV4Scope {
  std::string region;
  std::string service;  // signing name: "ec2", "monitoring", "s3", ...
  // S3 rules: the path is signed as sent (no second encoding) and the payload hash is sent as a
  // header.
  bool s3 = false;
  bool unsigned_payload = false;  // sign "UNSIGNED-PAYLOAD" in place of the body's hash
};

void sign_sigv4(Request& request, const Credentials& credentials, const SigV4Scope& scope,
                std::chrono::system_clock::time_point now);

// The pieces, for known-answer tests.
std::string amz_date(std::chrono::system_clock::time_point now);  // 20240131T081500Z
struct CanonicalInput {
  std::string method;
  std::string path;   // encoded, as on the request line
  std::string query;  // encoded, without "?"
  Headers headers;
  std::string payload_hash;
};
// `signed_headers` are lower-case names; the canonical form sorts them.
std::string canonical_request(const CanonicalInput& input, std::vector<std::string> signed_headers, bool s3);
std::string string_to_sign(std::string_view amz_date, const SigV4Scope& scope, std::string_view canonical_request);
std::string signature(std::string_view secret, std::string_view amz_date, const SigV4Scope& scope,
                      std::string_view string_to_sign);

}  // namespace veydrin::net::sign
