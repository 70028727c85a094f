#pragma once
// The AWS JSON protocol (awsJson1.1): a signed POST of a JSON body to "/", the operation named
// in X-Amz-Target. CloudWatch Logs speaks it. Failures throw net::Error; an error answer is a
// service error with AWS's error code, never an empty success.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "core/providers/aws/aws_config.h"

namespace veydrin::aws {

struct JsonService {
  std::string endpoint_prefix;  // "logs"
  std::string signing_name;
  std::string target_prefix;  // "Logs_20140328": X-Amz-Target is "{prefix}.{Operation}"
  std::string display_name;   // opens error texts
};

inline const JsonService kLogs{"logs", "logs", "Logs_20140328", "CloudWatch Logs"};

class JsonClient {
 public:
  JsonClient() = default;  // unusable until assigned one made from a configuration
  JsonClient(const AwsConfig& config, JsonService service);

  // One request; the answer's JSON object (json::Value).
  nlohmann::json call(const std::string& operation, const nlohmann::json& body) const;
  // Every page of a listing, in order, the answer's `token_field` ("nextToken") sent back under
  // the same name, up to net::kMaxListPages pages (then a response error). A repeated token
  // ends the listing.
  void call_paged(const std::string& operation, const nlohmann::json& body, const std::string& token_field,
                  const std::function<void(const nlohmann::json& answer)>& on_page) const;

  const JsonService& service() const { return service_; }

 private:
  JsonService service_;
  net::sign::SigV4Target target_;
};

}  // namespace veydrin::aws
