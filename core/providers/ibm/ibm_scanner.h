#pragma once
// The IBM Cloud scanner: one API key, one region, five checks of the regional VPC API and the
// Cloud Object Storage (COS) buckets of the account. Every check takes a fresh IAM token first;
// VPC lists follow their `next` pages (at most net::kMaxApiPages). Checks throw on failure: a
// transport error (net::Error), an answer outside 200 to 299 (net::Error with the provider's
// text), a body that does not decode (json::Error), or a region that cannot stand in a host name.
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

namespace veydrin::ibm {

inline constexpr std::string_view kIamBaseUrl = "https://iam.cloud.ibm.com";
inline constexpr std::string_view kResourceControllerBaseUrl = "https://resource-controller.cloud.ibm.com";
// Regional hosts: "{region}.{vpc domain}" and "s3.{region}.{cos domain}".
inline constexpr std::string_view kVpcDomain = "iaas.cloud.ibm.com";
inline constexpr std::string_view kCosDomain = "cloud-object-storage.appdomain.cloud";
inline constexpr std::string_view kDefaultRegion = "us-south";
// Service names of the endpoint overrides (provider key "ibm"). "vpc" replaces the regional
// VPC address as a whole.
inline constexpr std::string_view kIamService = "iam";
inline constexpr std::string_view kResourceControllerService = "resource_controller";
inline constexpr std::string_view kVpcService = "vpc";

struct IbmSettings {
  std::string iam_base_url = std::string(kIamBaseUrl);
  std::string resource_controller_base_url = std::string(kResourceControllerBaseUrl);
  std::string vpc_domain = std::string(kVpcDomain);
  std::string cos_domain = std::string(kCosDomain);
  std::string vpc_base_url;  // set: every VPC request goes here, whatever the region
  net::Route route;
  net::Limits limits;
  std::string extra_ca_file;
  std::vector<std::string> connect_to;  // tests: the client's connect-to map
  std::function<std::int64_t()> clock;  // Unix seconds; empty: the system clock

  // The public addresses, or those the overrides give for "ibm".
  static IbmSettings with_endpoints(const net::EndpointOverrides& endpoints);
};

// The answer of one pass over the service instance candidates.
struct CosAnswer {
  std::string body;
  long status = 0;
  std::optional<std::string> candidate;  // nullopt: sent without "ibm-service-instance-id"
};

// The outcome of a pass: the answer, or what the last transport failure said.
struct CosPass {
  std::optional<CosAnswer> answer;
  std::string last_error;
};

class IbmScanner {
 public:
  // Trims every value; a blank region is "us-south"; a blank COS endpoint is the region's
  // public one; a COS endpoint without a scheme gets "https://"; trailing "/" go. Sends nothing.
  IbmScanner(std::string_view api_key, std::string_view region, std::string_view cos_endpoint = {},
             std::string_view cos_service_instance_id = {}, IbmSettings settings = {});

  const std::string& region() const { return region_; }
  // The COS base address; throws when it must be built from a region that no host may hold.
  std::string cos_endpoint() const;
  const std::optional<std::string>& cos_service_instance_id() const { return cos_service_instance_id_; }

  std::string get_token() const;

  // Stopped, settled (lifecycle_state stable) instances that no instance group manages and that
  // are not stopped for an image being captured; one the provider stopped (preemption, host
  // failure), or on a reservation or a dedicated host, is for review.
  CheckResult scan_instances() const;
  // Available floating IPs with no target.
  CheckResult scan_floating_ips() const;
  // Available volumes with no attachment, not active and not busy; one that a backup policy
  // selects by a user tag is for review. One whose attachments are not given, or whose user tags
  // are not given while a backup policy selects volumes, is unjudged.
  CheckResult scan_block_storage() const;
  // Active load balancers without pools; one with listeners (a redirect answers without a pool),
  // that another load balancer's pool sends to, or that a Private Path service gateway publishes
  // is for review. One whose pools or listeners are not given is unjudged.
  CheckResult scan_load_balancers() const;
  // Stable snapshots older than 30 days that no clone, backup policy plan or consistency group holds.
  // One without a readable creation time is unjudged.
  CheckResult scan_snapshots() const;
  // A bucket whose object listing or lifecycle cannot be read, and that those read do not
  // already show as waste, is unjudged.
  CheckResult scan_cos() const;
  // One bucket-list pass, described in one line; fails only when IAM refuses the key.
  std::string check_cos_access_summary() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  // COS plumbing, public for tests.
  std::vector<std::string> discover_cos_service_instance_ids(const std::string& token) const;
  struct Candidates {
    std::vector<std::optional<std::string>> list;  // configured id, none, discovered ids
    std::size_t discovered = 0;
  };
  Candidates resolve_cos_service_instance_candidates(const std::string& token) const;
  // GET {endpoint}/{bucket}?{query} (bucket empty: the bucket list) with each candidate in turn
  // until one answers 2xx or 404; else the first other answer.
  CosPass cos_get_text_with_candidates(const std::string& token, const std::string& bucket,
                                       const std::vector<std::pair<std::string, std::string>>& query,
                                       const std::vector<std::optional<std::string>>& candidates) const;

 private:
  std::int64_t now() const;
  // Every item of a VPC collection, following `next` pages. With `token`, one check's listings
  // share one token: taken fresh (after the region is checked) while it is empty.
  template <class List, class Item>
  std::vector<Item> list_vpc(std::string_view path, std::vector<Item> List::*items, std::string* token = nullptr) const;

  std::string api_key_;
  std::string region_;
  std::string cos_endpoint_;  // empty: the region's public one
  std::optional<std::string> cos_service_instance_id_;
  IbmSettings settings_;
  net::HttpClient http_;
};

bool is_cos_resource_instance(const json::Value& resource);
std::optional<std::string> extract_resource_guid_from_id(std::string_view id);
// The bucket family's missing-lifecycle test, plus COS's own "lifecycle configuration does not
// exist" wording.
bool cos_lifecycle_missing(long status, std::string_view body);
// The region of a COS provisioning code: "us-south-standard" -> "us-south", "eu-cold" -> "eu".
std::string cos_region_of(std::string_view location_constraint);

}  // namespace veydrin::ibm
