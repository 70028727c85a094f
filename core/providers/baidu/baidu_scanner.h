#pragma once
// The Baidu AI Cloud scanner: signed GETs (bce-auth-v1) to the regional endpoints of BCC (its
// instances and its volumes), EIP and BLB, answered in JSON, and to BOS, answered in XML. Hosts are formed from the
// region (checked first) and the API domain. An error status, or an error body inside a 2xx answer, fails the check
// with the provider's code and message; listings follow the marker paging.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"
#include "core/net/sign/signing_seams.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::baidu {

inline constexpr std::string_view kApiDomain = "baidubce.com";

struct BaiduSettings {
  std::string api_domain = std::string(kApiDomain);
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;  // the test's CA and connect-to map
  net::sign::SigningSeams seams;
  std::int64_t lookback_days = 0;  // a bucket created within it is not judged
};

class BaiduScanner {
 public:
  // Copies the texts unchanged; a region that cannot be part of a host name fails each request.
  // Tests: the endpoint map's fake address for "baidu" receives every host.
  static BaiduSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  BaiduScanner(std::string access_key, std::string secret_key, std::string region, BaiduSettings settings = {});

  const std::string& region() const { return region_; }
  // "{service}.{region}.{domain}"; throws for a region that is not a plain host label.
  std::string service_host(std::string_view service) const;

  // One signed GET answered in JSON; refusals throw with the provider's code and message.
  json::Value request(std::string_view service, std::string_view path, std::string_view query) const;
  // One signed GET to an object-storage host: its status and body, or nullopt with no answer.
  std::optional<object_storage::StorageAnswer> bos_get_text(std::string_view host, std::string_view path,
                                                            std::string_view query) const;

  // A prepaid (paymentTiming "Prepaid") instance, volume or address is only worth a look.
  CheckResult scan_bcc() const;
  CheckResult scan_cds() const;
  CheckResult scan_eips() const;
  // A balancer whose listeners or backends cannot be read, or whose id cannot be part of a path,
  // is unjudged.
  CheckResult scan_blb() const;
  // A bucket created within the look-back is left alone; one whose facts leave it undecided,
  // whose creation time cannot be read or whose name cannot be a host label is unjudged.
  CheckResult scan_bos() const;
  // Every check in order; a failing check adds nothing.
  std::vector<WastedResource> scan() const;

 private:
  net::Request signed_get(std::string_view host, std::string_view path, std::string_view query) const;
  // Every element of the list member, page after page.
  std::vector<json::Value> list(std::string_view service, std::string_view path, std::string_view member) const;
  // Sends one bucket listing's request to `host`.
  object_storage::AskListing ask_at(const std::string& host) const;
  object_storage::EmptinessVerdict emptiness_at(const std::string& host) const;
  object_storage::Lifecycle lifecycle_at(const std::string& host) const;
  object_storage::NamedTargets named_targets_at(const std::string& host) const;

  std::string access_key_;
  std::string secret_key_;
  std::string region_;
  BaiduSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::baidu
