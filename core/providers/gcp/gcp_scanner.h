#pragma once
// The Google Cloud scanner: one project, read through Compute Engine, Cloud Storage, the
// Recommender and Kubernetes Engine with an access token that a signed service-account
// assertion (RS256 JWT) buys at the key's token endpoint. Each check takes a fresh token, sends
// its requests one after another on the caller's thread, follows `nextPageToken` (at most
// net::kMaxApiPages pages) and throws on failure: a transport error, an answer outside 200 to
// 299 (net::Error with Google's status and message) or a body that does not decode.
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"
#include "core/net/operation_poll.h"

namespace veydrin::json {
using Value = nlohmann::json;
}

namespace veydrin::gcp {

// The members of a service-account key document that the scanner uses; the rest is ignored.
struct GcpServiceAccountKey {
  std::string project_id;
  std::string private_key;  // RSA, PEM (PKCS#1 or PKCS#8)
  std::string client_email;
  std::string token_uri;
};

inline constexpr std::string_view kComputeBaseUrl = "https://compute.googleapis.com";
inline constexpr std::string_view kStorageBaseUrl = "https://storage.googleapis.com";
inline constexpr std::string_view kRecommenderBaseUrl = "https://recommender.googleapis.com";
inline constexpr std::string_view kContainerBaseUrl = "https://container.googleapis.com";
inline constexpr std::string_view kCloudPlatformScope = "https://www.googleapis.com/auth/cloud-platform";

struct GcpSettings {
  std::string compute_base_url = std::string(kComputeBaseUrl);
  std::string storage_base_url = std::string(kStorageBaseUrl);
  std::string recommender_base_url = std::string(kRecommenderBaseUrl);
  std::string container_base_url = std::string(kContainerBaseUrl);
  net::Route route;
  net::Limits limits;
  std::string extra_ca_file;
  std::function<std::int64_t()> clock;      // Unix seconds; empty: the system clock
  net::OperationPolling operation_polling;  // how long a delete's Operation is waited for

  // The public addresses, or those the overrides give for "gcp" ("compute", "storage",
  // "recommender", "container").
  static GcpSettings with_endpoints(const net::EndpointOverrides& endpoints);
};

class GcpScanner {
 public:
  // Keeps the key as given; sends nothing. A key that cannot sign fails at get_token.
  GcpScanner(GcpServiceAccountKey key, GcpSettings settings = {});
  // Decodes a service-account key document; throws json::Error.
  static GcpScanner from_json(std::string_view key_json, GcpSettings settings = {});

  std::string get_token() const;
  // The signed assertion of get_token for the time `now`: exposed for tests and benchmarks.
  std::string sign_assertion(std::int64_t now) const;

  // Resource checks.
  // A scope the aggregated list could not reach is unjudged in the checks that read it.
  // Each resource is judged as the cleanup judges it again (gcp_judgements.h).
  CheckResult scan_disks() const;
  CheckResult scan_addresses() const;
  CheckResult scan_snapshots() const;
  // A bucket is empty only when it lists no object version, no soft-deleted object and no
  // multipart upload, receives no other bucket's logs and sends no notifications; one with a
  // lifecycle rule whose listing fails is unjudged: it may be empty. A bucket created within the
  // look-back is left alone.
  CheckResult scan_storage_buckets() const;
  CheckResult scan_idle_vm_recommendations(std::string_view location) const;
  // The locations to ask the idle-VM recommender about: it publishes per zone, and the Recommender
  // v1 API lists no locations, so these are the project's zones that are UP. Throws when the zone
  // list fails.
  std::vector<std::string> list_idle_vm_recommendation_zones() const;
  std::vector<std::string> list_compute_zones() const;
  // Kubernetes Engine footprint, from configuration and labels alone; a zone the cluster list
  // names as missing leaves its clusters unjudged.
  CheckResult scan_gke_node_pools() const;
  CheckResult scan_gke_nodepool_floor_risk() const;
  CheckResult scan_gke_orphan_pv_disks() const;
  CheckResult scan_gke_missing_owner_labels() const;
  CheckResult scan_gke_orphan_ips() const;
  CheckResult scan_gke_requests_limits_drift_proxy() const;
  // Every check in order (the recommendations for every region); failures add nothing.
  std::vector<WastedResource> scan() const;

  // Compute Engine deletes. `region` is as a finding carries it: a zone, or "regions/{r}" for a
  // regional disk; a region, or "global", for an address. Names are checked against Google's
  // patterns first. Done is an Operation that reaches DONE without `error` (a PENDING or RUNNING
  // one is read again within `operation_polling`); anything else throws, a 2xx that is no
  // Operation included.
  void delete_disk(std::string_view region, std::string_view name) const;
  void release_address(std::string_view region, std::string_view name) const;

  const GcpServiceAccountKey& key() const { return key_; }

  // Internal plumbing shared by the check files.
  net::Response send(const std::string& token, const std::string& method, const std::string& url) const;
  // GET; an answer outside 2xx throws Google's error.
  std::string get(const std::string& token, const std::string& url) const;
  // Every page: `read_page` decodes one body and returns its nextPageToken (empty: last page).
  void for_each_page(const std::string& token, const std::string& url,
                     const std::function<std::string(const std::string& body)>& read_page) const;
  // "{base}/compute/v1/projects/{project}{path}" and the like, the project as one encoded segment.
  std::string compute_url(std::string_view path) const;
  std::int64_t now() const;
  const GcpSettings& settings() const { return settings_; }

 private:
  GcpServiceAccountKey key_;
  GcpSettings settings_;
  net::HttpClient http_;
};

// Pure helpers of the location choice and the node prices.
std::vector<std::string> extract_up_zones(const json::Value& answer);
double machine_monthly_cost(std::string_view machine_type);
bool gke_machine_is_large(std::string_view machine_type);

}  // namespace veydrin::gcp
