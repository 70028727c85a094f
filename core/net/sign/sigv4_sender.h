#pragma once
// Sending SigV4-signed requests to one service endpoint: what the AWS Query client and the S3
// client share.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/net/http_client.h"
#include "core/net/sign/sigv4.h"

namespace veydrin::net::sign {

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct SigV4Target {
  HttpClient http;
  std::string endpoint;  // scheme://host[:port], no trailing "/"
  Credentials credentials;
  SigV4Scope scope;
  Route route;
  Limits limits;
  Clock clock;  // empty: the system clock
  // The signing key between requests, shared by the copies of this target.
  std::shared_ptr<SigningKeyCache> signing_keys = std::make_shared<SigningKeyCache>();

  // Signs and sends `method` to endpoint + path_and_query (already encoded). Transport failures
  // throw net::Error; any HTTP status is returned.
  Response send(std::string method, const std::string& path_and_query, Headers headers, std::string body) const;
};

}  // namespace veydrin::net::sign
