#pragma once
// The Alibaba Cloud scanner: an AccessKey pair and a region, the RPC-style product APIs (ECS,
// SLB, RDS) signed with signature version 1.0 (HMAC-SHA1 over the sorted, encoded query), and
// Object Storage Service requests under the OSS header signature. Checks throw on failure: a
// transport error, or a net::Error (service) carrying the cloud's Code and Message for an error
// status or an error body. The query, its Signature and the Authorization header never reach an
// error text. A resource that one refused request about it leaves unknown is returned unjudged.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"
#include "core/net/sign/signing_seams.h"

namespace veydrin::alibaba {

using RpcParams = std::vector<std::pair<std::string, std::string>>;

struct AlibabaSettings {
  std::string ecs_host = "ecs.aliyuncs.com";
  std::string vpc_host = "vpc.aliyuncs.com";
  std::string slb_host = "slb.aliyuncs.com";
  std::string rds_host = "rds.aliyuncs.com";
  std::string oss_domain = "aliyuncs.com";  // regional hosts are "oss-{region}.{domain}"
  std::int64_t lookback_days = 0;           // a bucket created within it is not judged
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;  // tests: their CA and connect-to map
  net::sign::SigningSeams seams;
};

// Signature version 1.0: base64 HMAC-SHA1 under secret + "&" of "GET&%2F&" and the encoded,
// byte-sorted (stable) query of the parameters.
std::string rpc_string_to_sign(const RpcParams& params);
std::string sign_rpc(std::string_view access_key_secret, const RpcParams& params);

// The OSS header signature: base64 HMAC-SHA1 under the secret of method, Content-MD5,
// Content-Type, date, the canonical x-oss- headers (each "name:value\n") and the resource.
struct OssSigned {
  std::string_view method;
  std::string_view content_md5;
  std::string_view content_type;
  std::string_view date;
  std::string_view oss_headers;  // canonical, each line ending in "\n"; empty for the checks
  std::string_view resource;
};
std::string sign_oss(std::string_view access_key_secret, const OssSigned& request);

// True for an object whose "Code" is a string: the API's error reply.
bool has_api_error(const json::Value& reply);

std::size_t slb_listener_count(const json::Value& value);
std::size_t slb_backend_count(const json::Value& value);
// "stopped" and "locking" (lower-cased): the states out of service that are not passing.
bool is_settled_stop_rds_status(std::string_view lowered_status);
double estimate_rds_monthly_cost(const json::Value& instance);
std::optional<double> parse_rds_performance_sum(const json::Value& reply);

class AlibabaScanner {
 public:
  // Nothing is checked here; a region that cannot be part of a host fails the OSS check.
  AlibabaScanner(std::string access_key_id, std::string access_key_secret, std::string region_id,
                 AlibabaSettings settings = {});

  static AlibabaSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  // One signed GET; the decoded reply. An error status or a "Code" reply throws.
  json::Value request(std::string_view host, std::string_view version, std::string_view action,
                      const RpcParams& params) const;

  // An Available disk that names nothing it serves; a prepaid one is only worth a look.
  CheckResult scan_disks() const;
  // Addresses through the VPC API (2016-04-28), whose answer names protection, locks, a managing
  // service and the billing term; a refused permission says the key needs the VPC read permission.
  CheckResult scan_eips() const;
  // Empty when its listings (objects, versions, uploads) show nothing, it serves no website, no
  // other bucket replicates or logs into it, and its statistics count nothing; a bucket created
  // within the look-back is left alone. One whose listings, statistics or (when they call for
  // it) lifecycle cannot be read is unjudged, as is one whose name or location cannot be part of
  // a host name.
  CheckResult scan_oss_buckets() const;
  // Old accomplished snapshots: DELETE when unused (Usage "none") and kept by no policy or
  // retention, REVIEW when they made disks or a policy keeps them, nothing when they back a
  // custom image; no Usage leaves one unjudged.
  CheckResult scan_snapshots() const;
  // A locked balancer and one protected from deletion (DeleteProtection "on") are left alone; one
  // whose listeners, backends or server groups cannot be read is unjudged; one not named unmanaged
  // (ServiceManagedMode), read-only in the console or prepaid is only worth a look.
  CheckResult scan_slb() const;
  // A running instance whose performance cannot be read is unjudged.
  CheckResult scan_rds() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  // Backends of the balancer's VServer groups (the servers each group's attribute lists) and
  // primary/secondary groups (two each), or nullopt after adding to `unjudged` why they are unknown.
  std::optional<std::size_t> server_group_backends(const std::string& load_balancer_id,
                                                   std::vector<Unjudged>& unjudged) const;
  // The summed performance figure of an instance over the last 7 days; nullopt when no metric
  // key gives one. Throws when a request fails.
  std::optional<double> fetch_rds_idle_signal(const std::string& instance_id) const;

  const std::string& region_id() const { return region_id_; }

 private:
  // Pages 1, 2, ... of a paged action; `judge` sees each non-empty list. An answer without the
  // list fails the listing.
  void for_each_page(std::string_view host, std::string_view version, std::string_view action, const RpcParams& params,
                     const std::vector<std::string_view>& list_path, std::string_view total_member,
                     std::string_view size_member, const std::function<void(const json::Value& items)>& judge) const;
  // One OSS GET, signed for `resource`; the answer whatever its status.
  net::Response oss_get(const std::string& host, std::string_view target, std::string_view resource) const;

  std::string access_key_id_;
  std::string access_key_secret_;
  std::string region_id_;
  AlibabaSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::alibaba
