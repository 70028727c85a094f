#pragma once
// The Exoscale scanner: an API key and secret, the compute API version 2 (one address per zone,
// https://api-{zone}.exoscale.com/v2; the legacy /compute API is retired) and four checks. Every
// request carries an "EXO2-HMAC-SHA256" Authorization header that signs the method, path, body
// and query with the secret and expires ten minutes on. Checks throw on failure: a transport
// error (net::Error) or a runtime_error with the provider's failure text, also for an answer
// without its list. The secret and the signature never reach an error text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::exoscale {

// The zone whose address lists the zones, and serves accounts that name no endpoint.
inline constexpr const char* kApiBaseUrl = "https://api-ch-gva-2.exoscale.com/v2";
// How long a signature stays valid.
inline constexpr std::int64_t kSignatureLifetimeSeconds = 600;

using Params = std::vector<std::pair<std::string, std::string>>;

// The API address for an account's endpoint text: empty gives kApiBaseUrl; a text without
// "http://" or "https://" gets "https://"; "/v2" is added unless the text holds it; trailing
// slashes go.
std::string base_url_for(std::string_view endpoint);

// The API address of a zone: "https://api-{zone}.exoscale.com/v2".
std::string zone_base_url(std::string_view zone);

// The Authorization value for one request: "EXO2-HMAC-SHA256 credential={key}", then
// ",signed-query-args={names joined by ;}" when the query has parameters, ",expires={expires}"
// and ",signature={Base64 HMAC-SHA256}". The signed text is five lines joined by "\n": "{method}
// {escaped path}", the body, the values of the query parameters that occur once (sorted by name,
// concatenated), an empty line for the signed headers, and the expiry in Unix seconds.
std::string authorization(std::string_view api_key, std::string_view secret, std::string_view method,
                          std::string_view escaped_path, std::string_view body, const Params& query,
                          std::int64_t expires);

class ExoscaleScanner {
 public:
  // Keys and endpoint are trimmed; `options.base_url`, when set, stands in for the endpoint. An
  // account that names an endpoint is read in that zone alone; otherwise every zone the API
  // lists is read.
  ExoscaleScanner(std::string_view api_key, std::string_view secret_key, std::string_view endpoint,
                  const net::ApiOptions& options = {});

  // Seconds since the epoch, UTC: the signatures' clock and the 30-day boundary's.
  std::function<std::int64_t()> now_seconds = net::unix_now_seconds;
  // The address of a listed zone; tests point it at their fake.
  std::function<std::string(std::string_view zone)> zone_url = zone_base_url;
  // Whether every zone the API lists is read: so for an account that names no endpoint, and not
  // when `options.base_url` stands in for the API; otherwise the zone at the base address alone.
  bool all_zones;

  // One signed GET of base + path (no query): the parsed reply.
  json::Value request_json(const std::string& base, std::string_view path) const;
  // The zones to read, as (zone name, API address).
  std::vector<std::pair<std::string, std::string>> zones() const;
  void check_auth() const;

  // A resource whose state is not given is unjudged; one on its way (starting, attaching,
  // snapshotting, exporting, ...) is passed over. So is an instance an instance pool keeps; a
  // volume whose "instance" names no id, or a snapshot without a readable "created-at", is unjudged.
  CheckResult judge_instances() const;
  CheckResult judge_volumes() const;
  CheckResult judge_public_ips() const;
  CheckResult judge_snapshots() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  std::string api_key_;
  std::string secret_key_;
  std::string base_url_;
  std::string zone_;  // the zone the endpoint text names, else the one the base address names
  net::Route route_;
  net::Limits limits_;
  net::HttpClient client_;
};

}  // namespace veydrin::exoscale
