#include "core/providers/ibm/ibm_scanner.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/bearer_api.h"
#include "core/net/error_answer.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/ibm/ibm_check_table.h"
#include "core/providers/ibm/ibm_records.h"
#include "core/text/utf8.h"

namespace veydrin::ibm {
namespace {

constexpr std::string_view kProvider = "IBM";
constexpr std::string_view kVpcQuery = "version=2023-01-01&generation=2";

WastedResource finding(std::string id, const std::string& region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), std::string(kProvider), region, type, std::move(details), cost, action};
}

bool has_items(const std::optional<std::vector<json::Value>>& list) { return list && !list->empty(); }

// A reference member that names something: given and not null.
bool names(const std::optional<json::Value>& member) { return member && !member->is_null(); }

// The `start` token of a next-page address, or nullopt when the address holds none.
std::optional<std::string> start_token(const std::optional<IbmNext>& next) {
  if (!next || !next->href) return std::nullopt;
  auto url = net::parse_url(*next->href);
  if (!url) return std::nullopt;
  for (auto& [key, value] : net::decode_query(url->query))
    if (key == "start" && !value.empty()) return value;
  return std::nullopt;
}

}  // namespace

IbmSettings IbmSettings::with_endpoints(const net::EndpointOverrides& endpoints) {
  IbmSettings settings;
  settings.iam_base_url = endpoints.base_url("ibm", kIamService, kIamBaseUrl);
  settings.resource_controller_base_url =
      endpoints.base_url("ibm", kResourceControllerService, kResourceControllerBaseUrl);
  settings.vpc_base_url = endpoints.base_url("ibm", kVpcService, "");
  return settings;
}

IbmScanner::IbmScanner(std::string_view api_key, std::string_view region, std::string_view cos_endpoint,
                       std::string_view cos_service_instance_id, IbmSettings settings)
    : api_key_(text::trim(api_key)),
      region_(text::trim(region)),
      settings_(std::move(settings)),
      http_(net::ClientOptions{settings_.extra_ca_file, settings_.connect_to}) {
  if (region_.empty()) region_ = kDefaultRegion;
  if (auto id = text::trim(cos_service_instance_id); !id.empty()) cos_service_instance_id_ = std::string(id);
  cos_endpoint_ = text::trim(cos_endpoint);
  if (!cos_endpoint_.empty()) {
    if (!cos_endpoint_.starts_with("http://") && !cos_endpoint_.starts_with("https://"))
      cos_endpoint_ = "https://" + cos_endpoint_;
    while (cos_endpoint_.ends_with('/')) cos_endpoint_.pop_back();
  }
}

std::string IbmScanner::cos_endpoint() const {
  if (!cos_endpoint_.empty()) return cos_endpoint_;
  if (!net::is_valid_region(region_)) throw std::runtime_error("IBM region is not a valid region name");
  return "https://s3." + region_ + "." + settings_.cos_domain;
}

std::int64_t IbmScanner::now() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string IbmScanner::get_token() const {
  net::Request request;
  request.method = "POST";
  request.url = settings_.iam_base_url + "/identity/token";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = net::encode_query({{"grant_type", "urn:ibm:params:oauth:grant-type:apikey"}, {"apikey", api_key_}});
  request.carries_secret = true;
  request.route = settings_.route;
  request.limits = settings_.limits;
  net::Response response = http_.send(request);
  if (response.status >= 400) throw net::service_error(kProvider, "/identity/token", response.status, response.body);
  return json::from_text<IbmTokenResponse>(response.body).access_token;
}

template <class List, class Item>
std::vector<Item> IbmScanner::list_vpc(std::string_view path, std::vector<Item> List::*items,
                                       std::string* shared_token) const {
  // The region becomes a host label: checked before any request, the token's included.
  std::string base = settings_.vpc_base_url;
  if (base.empty()) {
    if (!net::is_valid_region(region_)) throw std::runtime_error("IBM region is not a valid region name");
    base = "https://" + region_ + "." + settings_.vpc_domain;
  }
  std::string token = shared_token && !shared_token->empty() ? *shared_token : get_token();
  if (shared_token) *shared_token = token;
  std::vector<Item> out;
  net::for_each_token_page(net::api_page_bound(kProvider, path), [&](const std::string& start) {
    std::string target = std::string(path) + "?" + std::string(kVpcQuery);
    if (!start.empty()) target += "&start=" + net::percent_encode(start);
    net::Response response =
        http_.send(net::bearer_request("GET", base + target, token, settings_.route, settings_.limits));
    auto page = net::read_answer<List>({std::string(kProvider), net::RefusalText::error_shape}, path, response);
    auto& list = page.*items;
    out.insert(out.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return start_token(page.next).value_or("");
  });
  return out;
}

CheckResult IbmScanner::scan_instances() const {
  CheckResult out;
  std::string token;  // one for the check's every listing
  auto instances = list_vpc("/v1/instances", &IbmInstanceList::instances, &token);
  std::erase_if(instances, [](const IbmInstance& instance) { return instance.status != "stopped"; });
  if (instances.empty()) return out;
  // An instance group made its members and replaces them as it scales: the group decides.
  std::set<std::string> grouped;
  for (const auto& group : list_vpc("/v1/instance_groups", &IbmInstanceGroupList::instance_groups, &token))
    for (const auto& membership : list_vpc("/v1/instance_groups/" + net::percent_encode(group.id) + "/memberships",
                                           &IbmMembershipList::memberships, &token))
      if (membership.instance) grouped.insert(membership.instance->id);
  for (const auto& instance : instances) {
    if (grouped.contains(instance.id) || names(instance.instance_group_membership)) continue;
    if (!instance.lifecycle_state || !instance.status_reasons) {
      add_unjudged(out.unjudged, instance.id, instance.lifecycle_state ? "status_reasons" : "lifecycle_state",
                   "not given");
      continue;
    }
    if (*instance.lifecycle_state != "stable") continue;
    auto stopped_for = [&](std::string_view code) {
      return std::any_of(instance.status_reasons->begin(), instance.status_reasons->end(),
                         [&](const IbmStatusReason& reason) { return reason.code == code; });
    };
    // An image is being captured from it: stopped for that while it lasts.
    if (stopped_for("stopped_for_image_creation")) continue;
    // The provider stopped it; its owner may not know.
    const bool provider_stopped = stopped_for("stopped_by_preemption") || stopped_for("stopped_by_host_failure");
    // A reservation's term or a dedicated host is billed whether the instance exists or not:
    // deleting it saves nothing by itself.
    const bool billed_anyway = names(instance.reservation) || names(instance.dedicated_host);
    out.found.push_back(finding(instance.id, region_, "VPC Instance", "Stopped Instance: " + instance.name, 40.0,
                                provider_stopped || billed_anyway ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult IbmScanner::scan_floating_ips() const {
  CheckResult out;
  // Bound to a network interface, a bare metal server's interface or a public gateway, the address
  // names its target; one being made or deleted passes.
  for (const auto& ip : list_vpc("/v1/floating_ips", &IbmFloatingIpList::floating_ips))
    if (ip.status == "available" && (!ip.target || ip.target->is_null()))
      out.found.push_back(finding(ip.id, region_, "Floating IP", "Unbound IP: " + ip.address, 1.0));
  return out;
}

CheckResult IbmScanner::scan_block_storage() const {
  CheckResult out;
  std::string token;  // one for the check's every listing
  std::vector<IbmVolume> orphans;
  for (auto& volume : list_vpc("/v1/volumes", &IbmVolumeList::volumes, &token)) {
    if (volume.status != "available" && volume.status != "unattached") continue;
    // An attached volume also reads "available": only one without attachments, not named attached
    // or active on a running instance, and with no operation under way is orphaned.
    if (!volume.volume_attachments) {
      add_unjudged(out.unjudged, volume.id, "volume_attachments", "not given");
      continue;
    }
    if (!volume.volume_attachments->empty() || volume.active == true) continue;
    if (volume.attachment_state.value_or("unattached") != "unattached" || volume.busy == true) continue;
    orphans.push_back(std::move(volume));
  }
  if (orphans.empty()) return out;
  // A backup policy that selects a volume by one of its user tags goes on backing it up: its owner
  // means to keep it.
  std::set<std::string> backed_up_tags;
  for (const auto& policy : list_vpc("/v1/backup_policies", &IbmBackupPolicyList::backup_policies, &token)) {
    const auto& types = policy.match_resource_types;
    if (policy.match_resource_type == "volume" ||
        (types && std::find(types->begin(), types->end(), "volume") != types->end()))
      backed_up_tags.insert(policy.match_user_tags.begin(), policy.match_user_tags.end());
  }
  for (const auto& volume : orphans) {
    bool backed_up = false;
    if (!backed_up_tags.empty()) {
      if (!volume.user_tags) {
        add_unjudged(out.unjudged, volume.id, "user_tags", "not given");
        continue;
      }
      backed_up = std::any_of(volume.user_tags->begin(), volume.user_tags->end(),
                              [&](const std::string& tag) { return backed_up_tags.contains(tag); });
    }
    bool five_iops = volume.profile && volume.profile->name && volume.profile->name->find("5iops") != std::string::npos;
    double cost = static_cast<double>(volume.capacity.value_or(0)) * (five_iops ? 0.12 : 0.10);
    out.found.push_back(finding(volume.id, region_, "Block Storage", "Unattached block volume: " + volume.name,
                                std::max(cost, 2.0), backed_up ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult IbmScanner::scan_load_balancers() const {
  CheckResult out;
  for (const auto& lb : list_vpc("/v1/load_balancers", &IbmLoadBalancerList::load_balancers)) {
    if (has_items(lb.pools) || lb.provisioning_status != "active") continue;
    // Both lists are always given: one left out is unknown, not empty.
    if (!lb.pools || !lb.listeners) {
      add_unjudged(out.unjudged, lb.id, lb.pools ? "listeners" : "pools", "not given");
      continue;
    }
    const bool private_path = lb.is_private_path == true || lb.access_mode == "private_path";
    const bool maybe_serving =
        !lb.listeners->empty() || has_items(lb.attached_load_balancer_pool_members) || private_path;
    out.found.push_back(finding(lb.id, region_, "Load Balancer", "No backend pools: " + lb.name, 45.0,
                                maybe_serving ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult IbmScanner::scan_snapshots() const {
  CheckResult out;
  auto snapshots = list_vpc("/v1/snapshots", &IbmSnapshotList::snapshots);
  const std::int64_t cutoff = now() - 2'592'000;
  for (const auto& snapshot : snapshots) {
    // Only a settled snapshot: one still being made, copied or deleted is passing.
    if (snapshot.lifecycle_state.value_or("stable") != "stable") continue;
    if (!snapshot.created_at) {
      add_unjudged(out.unjudged, snapshot.id, "created_at", "not given");
      continue;
    }
    // One that restores fast in some zone, that a backup policy owns, or that belongs to a
    // consistency group is in use.
    if ((snapshot.clones && !snapshot.clones->empty()) || names(snapshot.backup_policy_plan) ||
        names(snapshot.snapshot_consistency_group))
      continue;
    auto created = net::parse_rfc3339_precise(*snapshot.created_at);
    if (!created) {
      add_unjudged(out.unjudged, snapshot.id, "created_at", "not a timestamp");
      continue;
    }
    if (!(*created < net::PreciseInstant{cutoff, 0})) continue;
    out.found.push_back(finding(snapshot.id, region_, "Snapshot", "Old snapshot: " + snapshot.name, 5.0));
  }
  return out;
}

std::vector<WastedResource> IbmScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::ibm
