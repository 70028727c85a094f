#include "core/providers/oracle/oracle_scanner.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "core/json/codec.h"
#include "core/json/number_format.h"
#include "core/json/record_macro.h"
#include "core/net/bearer_api.h"
#include "core/net/sign/signing_seams.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/oracle/oracle_check_table.h"
#include "core/providers/oracle/oracle_signing.h"

namespace veydrin::oracle {

struct OracleBucket {
  std::string name;
};
struct OracleBucketDetails {
  std::string name;
  std::optional<std::uint64_t> approximateCount;
  std::optional<std::uint64_t> approximateSize;  // bytes
  // A replication policy's source, and its destination (which it keeps read-only).
  std::optional<bool> replicationEnabled;
  std::optional<bool> isReadOnly;
  std::optional<bool> objectEventsEnabled;  // object changes are sent to the Events service
};

}  // namespace veydrin::oracle

VEYDRIN_JSON_RECORD(oracle, OracleBucket, required("name", &T::name))
VEYDRIN_JSON_RECORD(oracle, OracleBucketDetails, required("name", &T::name),
                    optional("approximateCount", &T::approximateCount),
                    optional("approximateSize", &T::approximateSize),
                    optional("replicationEnabled", &T::replicationEnabled), optional("isReadOnly", &T::isReadOnly),
                    optional("objectEventsEnabled", &T::objectEventsEnabled))

namespace veydrin::oracle {
namespace {

constexpr std::string_view kIaas = "iaas";  // compute, block storage, networking and load balancing
constexpr std::string_view kIdentity = "identity";

// A text member when it is a JSON string, else the fallback.
std::string text_of(const json::Value& item, const char* name, std::string_view fallback = {}) {
  if (item.is_object())
    if (auto it = item.find(name); it != item.end() && it->is_string()) return it->get<std::string>();
  return std::string(fallback);
}

double number_of(const json::Value& item, const char* name) {
  if (item.is_object())
    if (auto it = item.find(name); it != item.end() && it->is_number()) return it->get<double>();
  return 0.0;
}

WastedResource finding(const json::Value& item, const std::string& region, const char* type, std::string details,
                       double cost, const char* action = "DELETE") {
  return {text_of(item, "id"), "Oracle", region, type, std::move(details), cost, action};
}

// Only a DETACHED attachment lets its volume go: ATTACHING and DETACHING are still under way.
bool attached(const json::Value& attachment) {
  std::string state = text_of(attachment, "lifecycleState");
  return state == "ATTACHED" || state == "ATTACHING" || state == "DETACHING";
}

bool has_items(const json::Value& item, const char* name) {
  if (!item.is_object()) return false;
  auto it = item.find(name);
  return it != item.end() && it->is_array() && !it->empty();
}

// AVAILABLE and settled: a clone still copying its data (isHydrated false) is passing, and a
// volume that replicates to other domains (`replicas`) serves them.
bool settled_available(const json::Value& volume, const char* replicas) {
  if (text_of(volume, "lifecycleState") != "AVAILABLE" || has_items(volume, replicas)) return false;
  auto hydrated = volume.is_object() ? volume.find("isHydrated") : volume.end();
  return hydrated == volume.end() || *hydrated != false;
}

// The elements of a listing that carry the two members every judgement needs, their id and their
// lifecycle state; one without either is unjudged, never passed over.
std::vector<json::Value> judgeable(std::vector<json::Value> items, const char* kind, std::vector<Unjudged>& unjudged) {
  std::erase_if(items, [&](const json::Value& item) {
    auto id = given_or_unjudged(text_of(item, "id"), unjudged, kind, "id");
    return !id || !given_or_unjudged(text_of(item, "lifecycleState"), unjudged, *id, "lifecycleState");
  });
  return items;
}

// Whether a pre-authenticated request of the list still works: its timeExpires lies after `now`
// (one without a readable time counts as working).
bool has_live_par(const std::vector<json::Value>& requests, std::int64_t now) {
  return std::any_of(requests.begin(), requests.end(), [&](const json::Value& par) {
    auto expires = net::parse_rfc3339(text_of(par, "timeExpires"));
    return !expires || *expires > now;
  });
}

}  // namespace

// A kind of volume: where it is listed, and what its finding says (at 0.025 a GB and month above
// `floor`).
struct OracleScanner::VolumeKind {
  const char* collection;  // "/20160918/{collection}"
  const char* noun;
  const char* replicas;  // the member that lists its replicas in other domains
  const char* type;
  const char* label;
  double floor;
};

OracleSettings OracleSettings::with_endpoints(const net::EndpointOverrides& endpoints) {
  OracleSettings settings;
  for (std::string_view service : {"iaas", "identity", "objectstorage"})
    if (auto url = endpoints.base_url("oracle", service, ""); !url.empty())
      settings.service_base_urls.emplace(service, std::move(url));
  return settings;
}

OracleScanner::OracleScanner(std::string tenancy_id, std::string user_id, std::string fingerprint,
                             std::string private_key, std::string region, OracleSettings settings)
    : tenancy_id_(std::move(tenancy_id)),
      user_id_(std::move(user_id)),
      fingerprint_(std::move(fingerprint)),
      private_key_(std::move(private_key)),
      region_(std::move(region)),
      settings_(std::move(settings)),
      http_(net::ClientOptions{settings_.extra_ca_file, settings_.connect_to}) {}

std::string OracleScanner::sign_request(std::string_view method, std::string_view path, std::string_view host,
                                        std::string_view date) const {
  SignedHeaders headers = {
      {"(request-target)", request_target(method, path)}, {"host", std::string(host)}, {"date", std::string(date)}};
  return authorization(headers, tenancy_id_ + "/" + user_id_ + "/" + fingerprint_, read_pkcs8_rsa_key(private_key_));
}

net::Response OracleScanner::send_any(std::string_view service, std::string_view path) const {
  std::string base;
  if (auto it = settings_.service_base_urls.find(service); it != settings_.service_base_urls.end()) {
    base = it->second;
  } else {
    // The region becomes a host label: checked before anything is built or signed.
    if (!net::is_valid_region(region_)) throw std::runtime_error("Oracle region is not a valid region name");
    // Identity answers under "identity.{region}.oci.{domain}", the other services under
    // "{service}.{region}.{domain}".
    base =
        "https://" + std::string(service) + "." + region_ + (service == kIdentity ? ".oci." : ".") + settings_.domain;
  }
  auto url = net::parse_url(base + std::string(path));
  if (!url) throw std::runtime_error("Oracle endpoint is not an http(s) address");
  std::string date = net::sign::http_date(now_seconds());
  net::Request request;
  request.url = base + std::string(path);
  request.headers = {{"date", date}, {"authorization", sign_request("GET", path, url->authority(), date)}};
  request.route = settings_.route;
  request.limits = settings_.limits;
  return http_.send(request);
}

std::int64_t OracleScanner::now_seconds() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

net::Response OracleScanner::send(std::string_view service, std::string_view path) const {
  net::Response response = send_any(service, path);
  if (!response.ok()) throw std::runtime_error("OCI Error: " + response.body);
  return response;
}

json::Value OracleScanner::request(std::string_view service, std::string_view path) const {
  return json::parse(send(service, path).body);
}

std::vector<json::Value> OracleScanner::list(std::string_view service, std::string_view path) const {
  std::vector<json::Value> items;
  const net::PageBound bound = net::api_page_bound("Oracle", path.substr(0, path.find('?')));
  net::for_each_token_page(bound, [&](const std::string& next_page) {
    net::Response response =
        send(service,
             next_page.empty() ? std::string(path) : net::with_query(path, "page=" + net::percent_encode(next_page)));
    json::Value page = json::parse(response.body);
    if (!page.is_array()) throw std::runtime_error("OCI answer is not a list");
    for (auto& item : page) items.push_back(std::move(item));
    return response.header("opc-next-page").value_or("");
  });
  return items;
}

std::string OracleScanner::compartment() const { return "compartmentId=" + net::percent_encode(tenancy_id_); }

CheckResult OracleScanner::scan_instances() const {
  CheckResult out;
  auto stopped = judgeable(list(kIaas, "/20160918/instances?" + compartment() + "&lifecycleState=STOPPED"), "instance",
                           out.unjudged);
  // One that left the state since the listing is on its way elsewhere: passing.
  std::erase_if(stopped, [](const json::Value& item) { return text_of(item, "lifecycleState") != "STOPPED"; });
  if (stopped.empty()) return out;
  // An instance pool made its instances and keeps their number: the pool decides.
  std::set<std::string> pooled;
  for (const auto& pool : list(kIaas, "/20160918/instancePools?" + compartment()))
    if (text_of(pool, "lifecycleState") != "TERMINATED")
      for (const auto& member : list(kIaas, "/20160918/instancePools/" + net::percent_encode(text_of(pool, "id")) +
                                                "/instances?" + compartment()))
        pooled.insert(text_of(member, "id"));
  for (const auto& item : stopped) {
    if (pooled.contains(text_of(item, "id"))) continue;
    // On a dedicated host or in a capacity reservation the capacity is billed whether the
    // instance exists or not: deleting it saves nothing by itself.
    const bool billed_anyway =
        !text_of(item, "dedicatedVmHostId").empty() || !text_of(item, "capacityReservationId").empty();
    out.found.push_back(finding(item, region_, "Compute Instance", "Stopped: " + text_of(item, "displayName"), 0.0,
                                billed_anyway ? "REVIEW" : "DELETE"));
  }
  return out;
}

std::vector<std::string> OracleScanner::compartment_ids() const {
  // An attachment lives in its instance's compartment, which may be any of the tenancy's.
  std::vector<std::string> ids{tenancy_id_};
  for (const auto& item : list(kIdentity, "/20160918/compartments?accessLevel=ACCESSIBLE&" + compartment() +
                                              "&compartmentIdInSubtree=true&lifecycleState=ACTIVE"))
    if (auto id = text_of(item, "id"); !id.empty() && text_of(item, "lifecycleState") == "ACTIVE") ids.push_back(id);
  return ids;
}

void OracleScanner::judge_unattached(const std::vector<json::Value>& volumes, const std::set<std::string>& in_use,
                                     const VolumeKind& kind, CheckResult& out) const {
  for (const auto& volume : volumes) {
    const std::string id = text_of(volume, "id");
    if (in_use.contains(id)) continue;
    // A backup policy assigned to it goes on taking its backups: its owner means to keep it.
    bool backed_up = false;
    try {
      backed_up = !list(kIaas, "/20160918/volumeBackupPolicyAssignments?assetId=" + net::percent_encode(id)).empty();
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, id, "backup policy assignment", e.what());
      continue;
    }
    // One in a volume group is backed up and cloned with the group's other volumes.
    const bool grouped = !text_of(volume, "volumeGroupId").empty();
    out.found.push_back(finding(volume, region_, kind.type, kind.label + text_of(volume, "displayName", "Unnamed"),
                                std::max(number_of(volume, "sizeInGBs") * 0.025, kind.floor),
                                grouped || backed_up ? "REVIEW" : "DELETE"));
  }
}

std::vector<json::Value> OracleScanner::settled_volumes(const VolumeKind& kind, std::vector<Unjudged>& unjudged) const {
  auto volumes = judgeable(
      list(kIaas, "/20160918/" + std::string(kind.collection) + "?" + compartment() + "&lifecycleState=AVAILABLE"),
      kind.noun, unjudged);
  std::erase_if(volumes, [&](const json::Value& volume) { return !settled_available(volume, kind.replicas); });
  return volumes;
}

CheckResult OracleScanner::scan_boot_volumes() const {
  static constexpr VolumeKind kBoot{
      "bootVolumes", "boot volume", "bootVolumeReplicas", "Boot Volume", "Unattached boot volume: ", 2.0};
  CheckResult out;
  auto volumes = settled_volumes(kBoot, out.unjudged);
  // A boot volume of a running instance also reads AVAILABLE: its attachment tells them apart.
  // Boot volume attachments are listed per availability domain and compartment.
  std::set<std::string> domains, in_use;
  std::erase_if(volumes, [&](const json::Value& volume) {
    auto domain = given_or_unjudged(text_of(volume, "availabilityDomain"), out.unjudged, text_of(volume, "id"),
                                    "availabilityDomain");
    if (domain) domains.insert(*domain);
    return !domain;
  });
  if (!domains.empty())
    for (const auto& compartment_id : compartment_ids())
      for (const auto& domain : domains)
        for (const auto& attachment :
             list(kIaas, "/20160918/bootVolumeAttachments?availabilityDomain=" + net::percent_encode(domain) +
                             "&compartmentId=" + net::percent_encode(compartment_id)))
          if (attached(attachment)) in_use.insert(text_of(attachment, "bootVolumeId"));
  judge_unattached(volumes, in_use, kBoot, out);
  return out;
}

CheckResult OracleScanner::scan_block_volumes() const {
  static constexpr VolumeKind kBlock{
      "volumes", "block volume", "blockVolumeReplicas", "Block Volume", "Unattached block volume: ", 3.0};
  CheckResult out;
  auto volumes = settled_volumes(kBlock, out.unjudged);
  std::set<std::string> in_use;
  if (!volumes.empty())
    for (const auto& compartment_id : compartment_ids())
      for (const auto& attachment :
           list(kIaas, "/20160918/volumeAttachments?compartmentId=" + net::percent_encode(compartment_id)))
        if (attached(attachment)) in_use.insert(text_of(attachment, "volumeId"));
  judge_unattached(volumes, in_use, kBlock, out);
  return out;
}

CheckResult OracleScanner::scan_load_balancers() const {
  CheckResult out;
  // The load balancing API answers on the iaas host under its own version.
  for (const auto& lb :
       judgeable(list(kIaas, "/20170115/loadBalancers?" + compartment()), "load balancer", out.unjudged)) {
    if (text_of(lb, "lifecycleState") != "ACTIVE") continue;
    auto sets = lb.find("backendSets");
    if (sets != lb.end() && sets->is_object() && !sets->empty()) continue;
    // Its owner guards it against deletion: kept.
    if (auto guard = lb.find("isDeleteProtectionEnabled"); guard != lb.end() && *guard == true) continue;
    // A listener still takes connections, whatever it sends them to.
    auto listeners = lb.find("listeners");
    const bool listening = listeners != lb.end() && listeners->is_object() && !listeners->empty();
    out.found.push_back(finding(lb, region_, "Load Balancer",
                                "No backend sets: " + text_of(lb, "displayName", "Unnamed"), 20.0,
                                listening ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult OracleScanner::scan_reserved_ips() const {
  CheckResult out;
  for (const auto& ip : list(kIaas, "/20160918/publicIps?scope=REGION&lifetime=RESERVED&" + compartment())) {
    if (!ip.is_object() || !ip.contains("lifecycleState")) {
      add_unjudged(out.unjudged, text_of(ip, "id"), "lifecycleState", "not given");
      continue;
    }
    std::string state = text_of(ip, "lifecycleState");
    // Assigned to nothing: no entity (a private IP or a NAT gateway) and no private IP (the older
    // member) names it.
    if ((state != "UNASSIGNED" && state != "AVAILABLE") || !text_of(ip, "assignedEntityId").empty() ||
        !text_of(ip, "assignedEntityType").empty() || !text_of(ip, "privateIpId").empty())
      continue;
    out.found.push_back(
        finding(ip, region_, "Reserved IP", "Unassigned Reserved IP: " + text_of(ip, "ipAddress", "unknown"), 3.0));
  }
  return out;
}

CheckResult OracleScanner::scan_object_storage() const {
  json::Value ns = request("objectstorage", "/n/");
  if (!ns.is_string()) throw std::runtime_error("OCI namespace answer is not a text");
  const std::string ns_segment = net::percent_encode(ns.get<std::string>());
  CheckResult out;
  for (const auto& entry : list("objectstorage", "/n/" + ns_segment + "/b?" + compartment())) {
    OracleBucket bucket;
    try {
      bucket = json::from_value<OracleBucket>(entry);
    } catch (const std::exception& e) {
      // An entry without a name cannot be asked about: that bucket is unknown, not clean.
      out.unjudged.push_back({1, e.what(), "bucket list entry"});
      continue;
    }
    // Without fields the statistics are never sent and every bucket would read empty.
    const std::string path = "/n/" + ns_segment + "/b/" + net::percent_encode(bucket.name);
    OracleBucketDetails details;
    try {
      details = json::from_value<OracleBucketDetails>(
          request("objectstorage", path + "?fields=approximateCount%2CapproximateSize"));
    } catch (const std::exception& e) {
      out.unjudged.push_back({1, e.what(), bucket.name + " details"});
      continue;
    }
    if (!details.approximateCount || !details.approximateSize) {
      out.unjudged.push_back({1, "the answer gives no approximateCount or approximateSize", bucket.name + " details"});
      continue;
    }
    if (*details.approximateCount == 0) {
      // A bucket that a replication policy copies from or into serves it, however empty.
      if (details.replicationEnabled == true || details.isReadOnly == true) continue;
      // The statistics lag behind the bucket: its version and upload listings prove it empty.
      try {
        const bool versions = has_items(request("objectstorage", path + "/objectversions?limit=1"), "items");
        const json::Value uploads = request("objectstorage", path + "/u?limit=1");
        if (!uploads.is_array()) throw std::runtime_error("OCI upload listing is not a list");
        if (!versions && uploads.empty()) {
          // A pre-authenticated request that has not expired lets someone read or write the
          // bucket without a key: an empty bucket may be a drop box.
          // One whose object changes go to the Events service feeds something downstream.
          const bool shared =
              has_live_par(list("objectstorage", path + "/p/"), now_seconds()) || details.objectEventsEnabled == true;
          out.found.push_back(
              {bucket.name, "Oracle", region_, "Object Storage", "Empty Bucket", 0.0, shared ? "REVIEW" : "DELETE"});
        }
      } catch (const std::exception& e) {
        add_unjudged(out.unjudged, bucket.name, "versions, uploads and pre-authenticated requests", e.what());
      }
      continue;
    }
    const double gb = static_cast<double>(*details.approximateSize) / 1024.0 / 1024.0 / 1024.0;
    if (gb <= 1.0) continue;
    // The lifecycle policy: 404 means the bucket has none; anything else but 2xx proves nothing.
    net::Response policy;
    try {
      policy = send_any("objectstorage", path + "/l");
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, bucket.name, "lifecycle policy", e.what());
      continue;
    }
    if (policy.ok()) continue;
    if (policy.status != 404) {
      add_unjudged(out.unjudged, bucket.name, "lifecycle policy", "OCI Error: " + policy.body);
      continue;
    }
    out.found.push_back({bucket.name, "Oracle", region_, "Object Storage",
                         "Bucket (" + json::format_fixed(gb, 1) + " GB) lacks Lifecycle Policy.", gb * 0.02,
                         "ARCHIVE"});
  }
  return out;
}

std::vector<WastedResource> OracleScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::oracle
