#pragma once
// AWS Signature Version 4, the one signer for AWS and every store or cloud that speaks it.
// sign_sigv4 adds Host, X-Amz-Date, X-Amz-Content-Sha256 (S3 rules), X-Amz-Security-Token
// (temporary credentials) and Authorization to a request that is otherwise complete.
#include <chrono>
#include <mutex>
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

// The signing key derived last, for whoever signs many requests with one secret: the key of a
// secret, day, region and service signs every request of that day, and deriving it takes four
// HMACs. Safe to use from several threads.
class SigningKeyCache {
 public:
  std::string key_for(std::string_view secret, std::string_view day, const SigV4Scope& scope);

 private:
  std::mutex mutex_;
  std::string secret_, day_, region_, service_, key_;
};

// `keys`, when given, keeps the signing key between calls.
void sign_sigv4(Request& request, const Credentials& credentials, const SigV4Scope& scope,
                std::chrono::system_clock::time_point now, SigningKeyCache* keys = nullptr);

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
std::string signing_key(std::string_view secret, std::string_view day, const SigV4Scope& scope);  // day: 20240131
std::string signature(std::string_view secret, std::string_view amz_date, const SigV4Scope& scope,
                      std::string_view string_to_sign);

}  // namespace veydrin::net::sign
