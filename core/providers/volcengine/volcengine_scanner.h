#pragma once
// The Volcengine scanner: signed GETs to the one OpenAPI host (the region reaches it through the
// signature's scope, and for Redis through the query), answered in JSON, and TOS through the
// shared S3 client with SigV4, path-style, at the region's S3-compatible endpoint and then its
// native one. An error status, or an error in ResponseMetadata, fails the check with the
// provider's code and message; listings follow NextToken or page numbers up to a bound.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"
#include "core/net/sign/signing_seams.h"
#include "core/providers/volcengine/volcengine_signer.h"

namespace veydrin::volcengine {

inline constexpr std::string_view kOpenApiHost = "open.volcengineapi.com";
inline constexpr std::string_view kTosDomain = "volces.com";

struct VolcengineSettings {
  std::string openapi_host = std::string(kOpenApiHost);
  std::string tos_domain = std::string(kTosDomain);
  // Tests: TOS endpoints of their own (moto_server); empty: the two formed from the region.
  std::vector<std::string> tos_endpoints;
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;  // the test's CA and connect-to map
  net::sign::SigningSeams seams;
  std::int64_t lookback_days = 0;  // a bucket created within it is not judged
};

class VolcengineScanner {
 public:
  // Tests: the endpoint map's fake address for "volcengine" receives every host.
  static VolcengineSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  VolcengineScanner(std::string access_key, std::string secret_key, std::string region,
                    VolcengineSettings settings = {});

  const std::string& region() const { return region_; }

  // The signed headers for the OpenAPI host (ECS, VPC and CLB) and for Redis at `host`, which
  // always signs for the service "redis" and an empty body.
  SignedValues sign_ecs(std::string_view service, std::string_view method, std::string_view path,
                        std::string_view query, std::string_view body, std::int64_t seconds) const;
  SignedValues sign_vke_redis(std::string_view method, std::string_view path, std::string_view query,
                              std::string_view host, std::int64_t seconds) const;
  // "https://tos-s3-{region}.{domain}", then "https://tos-{region}.{domain}".
  std::vector<std::string> tos_endpoints() const;

  // A yearly or monthly instance, volume, address or balancer is only worth a look; an overdue or
  // locked one is left alone.
  CheckResult scan_instances() const;
  CheckResult scan_ebs() const;
  CheckResult scan_eips() const;
  // An inactive balancer; one that still has listeners or server groups, or is read-only in the
  // console, is only worth a look, and one whose attributes cannot be read is unjudged.
  CheckResult scan_clb() const;
  // Running caches whose listing gives a connection count of 0, for review; a cache without a
  // count is unjudged.
  CheckResult scan_redis() const;
  // A bucket created within the look-back is left alone; one whose facts leave it undecided
  // (refused, unreadable, gone) or whose creation time cannot be read is unjudged.
  CheckResult scan_tos() const;
  // Every check in order; a failing check adds nothing.
  std::vector<WastedResource> scan() const;

 private:
  // One signed GET of the OpenAPI: the decoded answer, refusals thrown.
  json::Value get(std::string_view service, const std::string& query) const;
  // Every element of Result.{member}, page after page; an answer without the list fails.
  std::vector<json::Value> list(std::string_view service, const std::string& query, std::string_view member) const;

  std::string access_key_;
  std::string secret_key_;
  std::string region_;
  VolcengineSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::volcengine
