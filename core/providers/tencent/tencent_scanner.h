#pragma once
// The Tencent Cloud scanner: a SecretId and SecretKey and a region, the JSON APIs under
// TC3-HMAC-SHA256 (signed over the exact body bytes sent) and COS requests authorised by the
// q-sign signature in the query. Checks throw on failure: a transport error, or a net::Error
// (service) with the cloud's Response.Error code and message for an error status or an error
// body. Signed URLs never reach an error text. A resource that one refused request about it
// leaves unknown is returned unjudged.
#include <cstdint>
#include <functional>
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
#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::tencent {

struct TencentSettings {
  std::string api_domain = "tencentcloudapi.com";             // API hosts are "{service}.{domain}"
  std::string cos_service_host = "service.cos.myqcloud.com";  // the account-wide bucket listing
  std::string cos_domain = "myqcloud.com";                    // bucket hosts "{bucket}.cos.{region}.{domain}"
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;  // tests: their CA and connect-to map
  net::sign::SigningSeams seams;
};

// TC3-HMAC-SHA256 of a POST of `body` to {service}.{domain} at `timestamp`.
std::string tc3_canonical_request(std::string_view host, std::string_view body);
std::string tc3_string_to_sign(std::string_view service, std::string_view host, std::string_view body,
                               std::int64_t timestamp);
// The Authorization header value.
std::string sign_tc3(std::string_view secret_id, std::string_view secret_key, std::string_view service,
                     std::string_view host, std::string_view body, std::int64_t timestamp);

// The COS authorisation as a query fragment, valid from `now` for 600 seconds; no header and no
// parameter is signed.
std::string sign_cos(std::string_view secret_id, std::string_view secret_key, std::string_view method,
                     std::string_view sign_path, std::int64_t now);

// True when reply.Response.Error is an object.
bool has_tencent_api_error(const json::Value& reply);
// Backend targets wherever the CLB answers list them (Targets, TargetSet, BackendSet,
// RealServerSet, FunctionTargets), through listeners, rules and locations.
std::size_t count_tencent_backend_targets(const json::Value& value);
// The ids of the target groups bound to listeners and rules (TargetGroup, TargetGroupList).
std::vector<std::string> tencent_target_groups(const json::Value& value);

class TencentScanner {
 public:
  TencentScanner(std::string secret_id, std::string secret_key, std::string region, TencentSettings settings = {});

  static TencentSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  // One signed POST; the decoded reply. An error status or a Response.Error throws.
  json::Value post(std::string_view service, std::string_view action, std::string_view version,
                   const json::Value& payload) const;
  // One COS GET of `target` (path and query) signed over `sign_path`; the answer whatever its
  // status. Throws only when nothing came back.
  object_storage::StorageAnswer cos_get(const std::string& host, std::string_view target,
                                        std::string_view sign_path) const;

  // A prepaid instance, disk, balancer, address or database is only worth a look: its term names
  // what deleting it would save.
  CheckResult scan_cvm() const;
  CheckResult scan_cbs() const;
  // A balancer whose listeners or targets cannot be read is unjudged; a classic one (Forward 0)
  // is judged by its classic listeners and backends.
  CheckResult scan_clb() const;
  // An isolated instance; one that read-only or disaster-recovery instances replicate from is
  // only worth a look.
  CheckResult scan_cdb() const;
  CheckResult scan_eips() const;
  // A bucket whose facts leave it undecided (refused, unreadable, gone) is unjudged.
  CheckResult scan_cos() const;
  std::vector<WastedResource> scan() const;

  const std::string& region() const { return region_; }

 private:
  // A classic balancer's listeners (DescribeClassicalLBListeners) and backends
  // (DescribeClassicalLBTargets): a finding when it has none of either, unjudged when refused.
  void judge_classic_clb(const std::string& id, const std::string& name, const std::string& note, const char* action,
                         CheckResult& out) const;
  // Offsets 0, 100, ... of a listing until its TotalCount; `judge` sees each non-empty list. An
  // answer without the list fails the listing.
  void for_each_page(std::string_view service, std::string_view action, std::string_view version, json::Value payload,
                     std::string_view list_member, const std::function<void(const json::Value& items)>& judge) const;

  std::string secret_id_;
  std::string secret_key_;
  std::string region_;
  TencentSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::tencent
