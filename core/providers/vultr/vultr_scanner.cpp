#include "core/providers/vultr/vultr_scanner.h"

#include <set>

#include "core/providers/vultr/vultr_check_table.h"
#include "core/providers/vultr/vultr_records.h"

namespace veydrin::vultr {
namespace {

// Every item of a listing: `path` first, then each next page by the cursor the answer gives,
// on the same address.
template <class Item>
std::vector<Item> list_all(const net::BearerApi& api, std::string_view path) {
  return api.list_by_cursor<Page<Item>>(path);
}

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Vultr", std::move(region), type, std::move(details), cost, action};
}

}  // namespace

VultrScanner::VultrScanner(std::string api_key, const net::ApiOptions& options)
    : api_("Vultr", kApiBaseUrl, std::move(api_key), options) {}

CheckResult VultrScanner::scan_instances() const {
  std::vector<WastedResource> out;
  for (auto& i : list_all<Instance>(api_, "/v2/instances"))
    // A powered-off instance of an active subscription; a pending or resizing one is not settled,
    // nor one that is locked by an action or still installing.
    if (i.status == "active" && i.power_status == "stopped" && i.server_status != "locked" &&
        i.server_status != "installingbooting")
      out.push_back(finding(std::move(i.id), std::move(i.region), "VPS Instance", "Stopped: " + i.label, 5.0));
  return out;
}

CheckResult VultrScanner::scan_blocks() const {
  std::vector<WastedResource> out;
  // A pending block is being made or moved; only an active one is judged.
  for (auto& b : list_all<Block>(api_, "/v2/blocks"))
    if (b.status == "active" && b.attached_to_instance.empty())
      out.push_back(finding(std::move(b.id), "Global", "Block Storage",
                            "Unattached: " + b.label + " (" + std::to_string(b.size_gb) + "GB)",
                            static_cast<double>(b.size_gb) * 0.1));
  return out;
}

CheckResult VultrScanner::scan_snapshots() const {
  CheckResult out;
  // An instance names the snapshot it was deployed from.
  std::set<std::string> deployed_from;
  for (auto& i : list_all<Instance>(api_, "/v2/instances"))
    if (i.snapshot_id && !i.snapshot_id->empty()) deployed_from.insert(std::move(*i.snapshot_id));
  for (auto& s : list_all<Snapshot>(api_, "/v2/snapshots")) {
    if (s.status != "complete" || deployed_from.contains(s.id)) continue;
    // A snapshot 30 days old or younger is left alone; one whose age is unknown is unjudged.
    auto old = s.date_created ? net::older_than_30_days(*s.date_created) : std::nullopt;
    if (!old) {
      add_unjudged(out.unjudged, s.id, "date_created", s.date_created ? "not a time" : "not given");
      continue;
    }
    if (!*old) continue;
    double gib = static_cast<double>(s.size) / 1024.0 / 1024.0 / 1024.0;
    out.found.push_back(finding(std::move(s.id), "Global", "Snapshot",
                                "Old Snapshot: " + s.description + " (" + std::to_string(s.size >> 30) + "GB)",
                                gib * 0.05));
  }
  return out;
}

CheckResult VultrScanner::scan_reserved_ips() const {
  std::vector<WastedResource> out;
  for (auto& ip : list_all<ReservedIp>(api_, "/v2/reserved-ips"))
    if (ip.instance_id.empty()) out.push_back(finding(std::move(ip.id), "Global", "Reserved IP", "Unassigned IP", 3.0));
  return out;
}

CheckResult VultrScanner::scan_load_balancers() const {
  std::vector<WastedResource> out;
  for (auto& lb : list_all<LoadBalancer>(api_, "/v2/load-balancers"))
    if (lb.status == "active" && lb.instances.empty())
      out.push_back(
          finding(std::move(lb.id), std::move(lb.region), "Load Balancer", "No attached instances: " + lb.label, 10.0));
  return out;
}

CheckResult VultrScanner::scan_object_storage() const {
  std::vector<WastedResource> out;
  for (auto& o : list_all<ObjectStorage>(api_, "/v2/object-storage"))
    out.push_back(finding(std::move(o.id), "Global", "Object Storage", "Subscription: " + o.label, 5.0, "REVIEW"));
  return out;
}

std::vector<WastedResource> VultrScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::vultr
