#include "core/providers/ionos/ionos_scanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/json/lenient.h"
#include "core/json/number_format.h"
#include "core/net/provider_answer.h"
#include "core/net/url.h"
#include "core/providers/ionos/ionos_check_table.h"
#include "core/text/utf8.h"

namespace veydrin::ionos {
namespace {

using json::lenient::parse_f64;
using json::lenient::str_field;
using json::lenient::str_field_path;

const json::Value& properties(const json::Value& item) {
  static const json::Value none;
  auto it = item.find("properties");
  return it != item.end() && it->is_object() ? *it : none;
}

std::string label(const json::Value& item, const std::string& id) {
  std::string name = str_field(properties(item), {"name"});
  return name.empty() ? id : name;
}

double size_or(const json::Value& item, double fallback) {
  auto size = parse_f64(properties(item), {"size"});
  return size && *size > 0 ? *size : fallback;
}

// Truncated toward zero, saturating at the ends of the range, 0 for NaN.
std::string whole_text(double value) {
  if (std::isnan(value)) return "0";
  if (value >= 9.2233720368547758e18) return std::to_string(std::numeric_limits<std::int64_t>::max());
  if (value <= -9.2233720368547758e18) return std::to_string(std::numeric_limits<std::int64_t>::min());
  return std::to_string(static_cast<std::int64_t>(value));
}

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "IONOS", std::move(region), type, std::move(details), cost, action};
}

// What a second factor guards is kept for review.
const char* advice(bool guarded) { return guarded ? "REVIEW" : "DELETE"; }

std::string segment(std::string_view id) { return net::percent_encode(id); }

// The items of a collection answer; an answer without them is no empty collection.
std::vector<json::Value> items_of(const json::Value& reply, std::string_view path) {
  const auto* list = json::member(reply, "items");
  if (!list || !list->is_array())
    throw std::runtime_error("IONOS API " + std::string(path) + " answered no items list");
  return std::vector<json::Value>(list->begin(), list->end());
}

// metadata.state: AVAILABLE (no change pending) or INACTIVE (deprovisioned) is settled; BUSY (a
// change queued), DEPLOYING, UPDATING, DESTROYING and the FAILED_ states are on their way or
// broken, and are left alone.
enum class Moment { settled, passing, not_given };

Moment moment_of(const json::Value& item) {
  const auto* state = json::lenient::value_by_path(item, "metadata.state");
  if (!state || !state->is_string()) return Moment::not_given;
  const auto& text = state->get_ref<const std::string&>();
  return text == "AVAILABLE" || text == "INACTIVE" ? Moment::settled : Moment::passing;
}

// A resource that would be found but gives no state is unjudged.
bool state_given(Moment moment, const std::string& id, CheckResult& out) {
  if (moment != Moment::not_given) return true;
  add_unjudged(out.unjudged, id, "metadata.state", "not given");
  return false;
}

// What names a resource as in use, read from listings that may fail: the first failure's text
// stays, and what the listings would have named is then unknown.
struct Holders {
  std::set<std::string> names;
  std::string unread;

  void read(const std::function<void()>& listing) {
    try {
      listing();
    } catch (const std::exception& e) {
      if (unread.empty()) unread = e.what();
    }
  }
};

// A datacenter's secAuthProtection asks a second factor before its servers and volumes change:
// they are kept for review. Not given, what sits in it is unjudged.
std::optional<bool> protected_datacenter(const json::Value& datacenter) {
  const auto* flag = json::member(properties(datacenter), "secAuthProtection");
  if (!flag || !flag->is_boolean()) return std::nullopt;
  return flag->get<bool>();
}

}  // namespace

std::string base_url_for(std::string_view endpoint) {
  return net::endpoint_base_url(endpoint, kApiBaseUrl, "/cloudapi/v", "/cloudapi/v6");
}

IonosScanner::IonosScanner(std::string token, std::string_view endpoint, const net::ApiOptions& options)
    : api_("IONOS", base_url_for(endpoint), std::move(token), options, {{"Accept", "application/json"}}) {}

json::Value IonosScanner::request_json(std::string_view path) const {
  return net::read_json({"IONOS", net::RefusalText::body_start, "Invalid IONOS JSON: "}, path, api_.send(path));
}

// The Cloud API pages its collections by offset and limit and links the next page while one
// follows; the offset moves by the items received, so a server that answers fewer than asked
// skips nothing.
std::vector<json::Value> IonosScanner::collection(std::string_view path) const {
  std::vector<json::Value> out;
  net::for_each_offset_page(net::api_page_bound("IONOS", path), [&](std::int64_t offset) {
    json::Value page = request_json(std::string(path) + "?depth=1&offset=" + std::to_string(offset) +
                                    "&limit=" + std::to_string(kPageLimit));
    auto page_items = items_of(page, path);
    net::OffsetPage read{page_items.size(), false};
    for (auto& item : page_items) out.push_back(std::move(item));
    const auto* next = json::lenient::value_by_path(page, "_links.next");
    read.more = next && next->is_string() && read.items > 0;
    return read;
  });
  return out;
}

std::vector<json::Value> IonosScanner::datacenters() const { return collection("/datacenters"); }

std::vector<std::string> IonosScanner::datacenter_ids() const {
  std::vector<std::string> ids;
  for (const auto& dc : datacenters())
    if (auto id = str_field(dc, {"id"}); !id.empty()) ids.push_back(std::move(id));
  return ids;
}

void IonosScanner::check_auth() const {
  if (datacenter_ids().empty()) throw std::runtime_error("Authenticated, but no IONOS datacenter is visible");
}

CheckResult IonosScanner::judge_servers() const {
  // vmState SHUTOFF is a server that was stopped and stays so; SHUTDOWN is one being shut down.
  CheckResult out;
  for (const auto& dc : datacenters()) {
    const std::string dc_id = str_field(dc, {"id"});
    if (dc_id.empty()) continue;
    const auto guarded = protected_datacenter(dc);
    for (const auto& server : collection("/datacenters/" + segment(dc_id) + "/servers")) {
      std::string id = str_field(server, {"id"});
      if (id.empty()) continue;
      auto state = given_or_unjudged(str_field(properties(server), {"vmState"}), out.unjudged, id, "vmState");
      const Moment moment = moment_of(server);
      if (state != "SHUTOFF" || moment == Moment::passing || !state_given(moment, id, out)) continue;
      if (!guarded) {
        add_unjudged(out.unjudged, id, "datacenter secAuthProtection", "not given");
        continue;
      }
      double cores = parse_f64(properties(server), {"cores"}).value_or(0);
      double ram = parse_f64(properties(server), {"ram"}).value_or(0);
      std::string details = "Stopped IONOS instance: " + label(server, id) + " (" + whole_text(cores) + " cores / " +
                            json::format_fixed(ram, 0) + " MB RAM)";
      out.found.push_back(finding(std::move(id), dc_id, "Instance", std::move(details), 12.0, advice(*guarded)));
    }
  }
  return out;
}

// A volume counts as attached when a server of its datacenter lists it or boots from it, or when
// it names its place on a server (deviceNumber, pciSlot: null when mounted on none) or the server
// it boots. A server whose volume list cannot be read leaves the datacenter's other volumes
// unjudged.
CheckResult IonosScanner::judge_volumes() const {
  CheckResult out;
  for (const auto& dc : datacenters()) {
    const std::string dc_id = str_field(dc, {"id"});
    if (dc_id.empty()) continue;
    const auto guarded = protected_datacenter(dc);
    const std::string datacenter = "/datacenters/" + segment(dc_id);
    Holders attached;
    for (const auto& server : collection(datacenter + "/servers")) {
      std::string server_id = str_field(server, {"id"});
      if (server_id.empty()) continue;
      if (auto boot = str_field_path(server, {"properties.bootVolume.id"}); !boot.empty())
        attached.names.insert(std::move(boot));
      attached.read([&] {
        for (const auto& volume : collection(datacenter + "/servers/" + segment(server_id) + "/volumes"))
          if (auto id = str_field(volume, {"id"}); !id.empty()) attached.names.insert(std::move(id));
      });
    }
    for (const auto& volume : collection(datacenter + "/volumes")) {
      std::string id = str_field(volume, {"id"});
      const Moment moment = moment_of(volume);
      if (id.empty() || attached.names.contains(id) || moment == Moment::passing) continue;
      const auto& props = properties(volume);
      if (std::ranges::any_of(std::array{"deviceNumber", "pciSlot"}, [&](const char* place) {
            const auto* value = json::member(props, place);
            return value && !value->is_null();
          }))
        continue;
      if (!str_field(props, {"bootServer"}).empty() || !state_given(moment, id, out)) continue;
      if (!attached.unread.empty()) {
        add_unjudged(out.unjudged, id, "server volumes", attached.unread);
        continue;
      }
      if (!guarded) {
        add_unjudged(out.unjudged, id, "datacenter secAuthProtection", "not given");
        continue;
      }
      double size = size_or(volume, 10.0);
      std::string details =
          "Unattached IONOS volume: " + label(volume, id) + " (" + json::format_fixed(size, 0) + " GB)";
      out.found.push_back(finding(std::move(id), dc_id, "Volume", std::move(details), size * 0.06, advice(*guarded)));
    }
  }
  return out;
}

// A block always lists its addresses; what uses them (a NIC, a server, a Kubernetes node pool)
// is listed under ipConsumers. NAT gateways (`publicIps`), network and application load
// balancers (`ips`) and Kubernetes node pools (`publicIps`, one spare beyond the nodes while
// autoscaling) hold reserved addresses too: a listing that fails leaves every block that would
// be found unjudged.
CheckResult IonosScanner::judge_ipblocks() const {
  CheckResult out;
  Holders taken;
  auto take = [&](const json::Value& holder, const char* member) {
    if (const auto* ips = json::member(properties(holder), member); ips && ips->is_array())
      for (const auto& ip : *ips)
        if (ip.is_string()) taken.names.insert(ip.get<std::string>());
  };
  for (const auto& dc : datacenter_ids()) {
    const std::string datacenter = "/datacenters/" + segment(dc);
    for (auto [listing, member] : {std::pair{"/natgateways", "publicIps"}, std::pair{"/networkloadbalancers", "ips"},
                                   std::pair{"/applicationloadbalancers", "ips"}})
      taken.read([&] {
        for (const auto& holder : collection(datacenter + listing)) take(holder, member);
      });
  }
  // The Kubernetes collections are not paged.
  taken.read([&] {
    for (const auto& cluster : items_of(request_json("/k8s?depth=1"), "/k8s")) {
      std::string cluster_id = str_field(cluster, {"id"});
      if (cluster_id.empty()) continue;
      const std::string pools = "/k8s/" + segment(cluster_id) + "/nodepools";
      for (const auto& pool : items_of(request_json(pools + "?depth=1"), pools)) take(pool, "publicIps");
    }
  });
  for (const auto& block : collection("/ipblocks")) {
    std::string id = str_field(block, {"id"});
    const Moment moment = moment_of(block);
    if (id.empty() || moment == Moment::passing) continue;
    const auto& props = properties(block);
    const auto* consumers = json::member(props, "ipConsumers");
    if (!consumers || !consumers->is_array()) {
      add_unjudged(out.unjudged, id, "ipConsumers", "not given");
      continue;
    }
    if (!consumers->empty()) continue;
    const auto* ips = json::member(props, "ips");
    if (ips && ips->is_array() && std::ranges::any_of(*ips, [&](const json::Value& ip) {
          return ip.is_string() && taken.names.contains(ip.get<std::string>());
        }))
      continue;
    if (!state_given(moment, id, out)) continue;
    if (!taken.unread.empty()) {
      add_unjudged(out.unjudged, id, "gateways, load balancers and node pools", taken.unread);
      continue;
    }
    std::string name = str_field(props, {"name"});
    std::string region = str_field(props, {"location"});
    out.found.push_back(finding(std::move(id), region.empty() ? "global" : region, "IP Block",
                                name.empty() ? "Unused IONOS IP block" : "Unused IONOS IP block: " + name, 2.0));
  }
  return out;
}

// A volume names the image or snapshot it was made from (`image`): such a snapshot is kept. A
// snapshot's secAuthProtection asks a second factor before it changes: for review.
CheckResult IonosScanner::judge_snapshots() const {
  CheckResult out;
  Holders built_from;
  built_from.read([&] {
    for (const auto& dc : datacenter_ids())
      for (const auto& volume : collection("/datacenters/" + segment(dc) + "/volumes"))
        if (auto image = str_field(properties(volume), {"image"}); !image.empty())
          built_from.names.insert(std::move(image));
  });
  // The snapshot collection is not paged.
  for (const auto& snapshot : items_of(request_json("/snapshots?depth=1"), "/snapshots")) {
    std::string id = str_field(snapshot, {"id"});
    const Moment moment = moment_of(snapshot);
    if (id.empty() || moment == Moment::passing || !state_given(moment, id, out)) continue;
    const auto* created = json::lenient::value_by_path(snapshot, "metadata.createdDate");
    auto old = created && created->is_string()
                   ? net::older_than_30_days(created->get_ref<const std::string&>(), now_seconds())
                   : std::nullopt;
    if (!old) {
      add_unjudged(out.unjudged, id, "metadata.createdDate", created ? "not a date and time" : "not given");
      continue;
    }
    if (!*old || built_from.names.contains(id)) continue;
    if (!built_from.unread.empty()) {
      add_unjudged(out.unjudged, id, "volumes", built_from.unread);
      continue;
    }
    const auto* guard = json::member(properties(snapshot), "secAuthProtection");
    if (!guard || !guard->is_boolean()) {
      add_unjudged(out.unjudged, id, "secAuthProtection", "not given");
      continue;
    }
    double size = size_or(snapshot, 20.0);
    std::string details = "Old IONOS snapshot: " + label(snapshot, id) + " (" + json::format_fixed(size, 0) + " GB)";
    out.found.push_back(
        finding(std::move(id), "global", "Snapshot", std::move(details), size * 0.02, advice(guard->get<bool>())));
  }
  return out;
}

std::vector<WastedResource> IonosScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::ionos
