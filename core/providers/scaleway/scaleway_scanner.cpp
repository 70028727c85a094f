#include "core/providers/scaleway/scaleway_scanner.h"

#include <set>
#include <stdexcept>

#include "core/json/lenient.h"
#include "core/json/number_format.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/scaleway/scaleway_check_table.h"
#include "core/text/utf8.h"

namespace veydrin::scaleway {
namespace {

using json::lenient::str_field;

std::vector<std::string> split_zones(std::string_view text) {
  std::vector<std::string> zones;
  while (true) {
    auto comma = text.find(',');
    auto zone = text::trim(text.substr(0, comma));
    if (!zone.empty()) zones.emplace_back(zone);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (zones.empty()) zones = {"fr-par-1", "nl-ams-1", "pl-waw-1"};
  return zones;
}

// "server" is an object whose "id" is a non-empty string.
bool attached(const json::Value& item) {
  const auto* id = json::lenient::value_by_path(item, "server.id");
  return id && id->is_string() && !id->get_ref<const std::string&>().empty();
}

bool non_empty_array(const json::Value& item, std::string_view name) {
  const auto* list = json::member(item, name);
  return list && list->is_array() && !list->empty();
}

// The "size" member in bytes as GiB; `fallback` when it is no positive number.
double size_gib(const json::Value& item, double fallback) {
  const auto* size = json::lenient::value_by_path(item, "size");
  double gib = size && size->is_number() ? size->get<double>() / 1073741824.0 : 0.0;
  return gib > 0 ? gib : fallback;
}

WastedResource finding(std::string id, std::string zone, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Scaleway", std::move(zone), type, std::move(details), cost, action};
}

// The zones the Block Storage API offers (its description lists them); elsewhere there are no
// Block Storage resources to list, and asking is no failure of the zone.
bool block_storage_serves(std::string_view zone) {
  static const std::set<std::string_view> zones = {"fr-par-1", "fr-par-2", "fr-par-3", "nl-ams-1", "nl-ams-2",
                                                   "nl-ams-3", "pl-waw-1", "pl-waw-2", "pl-waw-3"};
  return zones.contains(zone);
}

// Runs one zone's part of a check: a zone whose listing fails leaves what it holds unjudged and
// is no failure of the other zones.
template <class Judge>
void in_zone(CheckResult& out, const std::string& zone, std::string_view listing, Judge&& judge) {
  try {
    judge();
  } catch (const std::exception& e) {
    out.unjudged.push_back({std::nullopt, e.what(), zone + " " + std::string(listing)});
  }
}

std::string label(const json::Value& item, const std::string& id) {
  std::string name = str_field(item, {"name"});
  return name.empty() ? id : name;
}

std::string zone_path(std::string_view api, std::string_view zone, std::string_view resource) {
  return "/" + std::string(api) + "/zones/" + net::percent_encode(zone) + "/" + std::string(resource);
}

// The item's state under `member`; none (noted as unjudged) when it gives none.
std::optional<std::string> state_of(const json::Value& item, const std::string& id, std::string_view member,
                                    CheckResult& out) {
  return given_or_unjudged(str_field(item, {member}), out.unjudged, id, member);
}

}  // namespace

ScalewayScanner::ScalewayScanner(std::string token, std::string_view zones, const net::ApiOptions& options)
    : token_(std::move(token)),
      zones_(split_zones(zones)),
      base_url_(options.base_url.empty() ? kApiBaseUrl : options.base_url),
      route_(options.route),
      limits_(options.limits),
      client_(net::ClientOptions{options.extra_ca_file}) {}

json::Value ScalewayScanner::request_json(std::string_view target) const {
  net::Request request;
  request.url = base_url_ + std::string(target);
  request.headers = {{"X-Auth-Token", token_}, {"Accept", "application/json"}};
  request.route = route_;
  request.limits = limits_;
  // Scaleway's refusals name no path.
  return net::read_json({"Scaleway", net::RefusalText::body_start, "Invalid Scaleway JSON: "}, "",
                        client_.send(request));
}

std::vector<json::Value> ScalewayScanner::list_zone_resource(std::string_view zone, std::string_view resource) const {
  return list_zone(zone_path("instance/v1", zone, resource), resource, "per_page");
}

std::vector<json::Value> ScalewayScanner::list_zone(const std::string& path, std::string_view key,
                                                    std::string_view size_param, std::string_view filter) const {
  // A short page, or reaching the announced total_count, ends the listing; a failing page fails
  // it, and so does an answer without its list: what it holds is unknown.
  std::vector<json::Value> items;
  const std::string query_start = filter.empty() ? "?" : "?" + std::string(filter) + "&";
  net::for_each_numbered_page(net::api_page_bound("Scaleway", path), [&](std::int64_t page) {
    json::Value reply = request_json(path + query_start + "page=" + std::to_string(page) + "&" +
                                     std::string(size_param) + "=" + std::to_string(kPageSize));
    auto* list = json::member(reply, key);
    if (!list || !list->is_array())
      throw std::runtime_error("Scaleway API " + path + " answered no " + std::string(key) + " list");
    const std::size_t on_page = list->size();
    for (auto& item : *list) items.push_back(std::move(item));
    auto* total = json::member(reply, "total_count");
    bool total_reached = total && total->is_number_unsigned() && items.size() >= total->get<std::uint64_t>();
    return on_page == static_cast<std::size_t>(kPageSize) && !total_reached;
  });
  return items;
}

void ScalewayScanner::check_auth() const {
  for (const auto& zone : zones_) {
    try {
      request_json("/instance/v1/zones/" + net::percent_encode(zone) + "/servers?page=1&per_page=1");
      return;
    } catch (const std::exception&) {
      // the next zone may accept the token
    }
  }
  throw std::runtime_error("Scaleway token validation failed for configured zones");
}

CheckResult ScalewayScanner::judge_servers() const {
  // "stopped in place" keeps the server on its hypervisor, still billed, as stopped; "stopping"
  // and "starting" are on their way.
  CheckResult out;
  for (const auto& zone : zones_)
    in_zone(out, zone, "servers", [&] {
      for (const auto& server : list_zone_resource(zone, "servers")) {
        std::string id = str_field(server, {"id"});
        if (id.empty()) continue;
        auto state = state_of(server, id, "state", out);
        if (state != "stopped" && state != "stopped in place") continue;
        // A protected server cannot be deleted until its protection is lifted: for review.
        auto protection = json::member(server, "protected");
        if (!protection || !protection->is_boolean()) {
          add_unjudged(out.unjudged, id, "protected", "not given");
          continue;
        }
        std::string type = str_field(server, {"commercial_type"});
        std::string details =
            "Stopped Scaleway instance: " + label(server, id) + " (" + (type.empty() ? "unknown" : type) + ")";
        out.found.push_back(finding(std::move(id), zone, "Instance", std::move(details), 8.0,
                                    protection->get<bool>() ? "REVIEW" : "DELETE"));
      }
    });
  return out;
}

CheckResult ScalewayScanner::judge_volumes() const {
  // Instance volumes (local and b_ssd) name their server; Block Storage volumes (sbs_*) list what
  // references them. Only an available one is settled.
  CheckResult out;
  auto add = [&](std::string id, const json::Value& volume, const std::string& zone) {
    double gib = size_gib(volume, 10.0);
    out.found.push_back(finding(
        id, zone, "Volume",
        "Unattached Scaleway volume: " + label(volume, id) + " (" + json::format_fixed(gib, 0) + " GB)", gib * 0.08));
  };
  for (const auto& zone : zones_) {
    in_zone(out, zone, "volumes", [&] {
      for (const auto& volume : list_zone_resource(zone, "volumes")) {
        std::string id = str_field(volume, {"id"});
        if (id.empty() || attached(volume)) continue;
        auto state = state_of(volume, id, "state", out);
        if (state == "available") add(std::move(id), volume, zone);
      }
    });
    if (!block_storage_serves(zone)) continue;
    in_zone(out, zone, "block volumes", [&] {
      for (const auto& volume : list_zone(zone_path("block/v1", zone, "volumes"), "volumes", "page_size")) {
        std::string id = str_field(volume, {"id"});
        if (id.empty() || non_empty_array(volume, "references")) continue;
        auto status = state_of(volume, id, "status", out);
        if (status == "available") add(std::move(id), volume, zone);
      }
    });
  }
  return out;
}

CheckResult ScalewayScanner::judge_ips() const {
  // States: detached, attached, pending (on its way), error, unknown_state.
  CheckResult out;
  for (const auto& zone : zones_)
    in_zone(out, zone, "ips", [&] {
      for (const auto& ip : list_zone_resource(zone, "ips")) {
        std::string id = str_field(ip, {"address", "id"});
        if (id.empty() || attached(ip)) continue;
        auto state = state_of(ip, id, "state", out);
        if (state == "detached")
          out.found.push_back(finding(std::move(id), zone, "Public IP", "Unassigned Scaleway Public IP", 1.5));
      }
    });
  return out;
}

std::set<std::string> ScalewayScanner::image_snapshot_ids(std::string_view zone) const {
  // An image's root volume and extra volumes are the snapshots it is made of.
  std::set<std::string> ids;
  for (const auto& image : list_zone(zone_path("instance/v1", zone, "images"), "images", "per_page", "public=false")) {
    if (auto id = json::lenient::text_field_path(image, {"root_volume.id"}); !id.empty()) ids.insert(std::move(id));
    if (const auto* extra = json::member(image, "extra_volumes"); extra && extra->is_object())
      for (const auto& volume : *extra)
        if (auto id = str_field(volume, {"id"}); !id.empty()) ids.insert(std::move(id));
  }
  return ids;
}

CheckResult ScalewayScanner::judge_snapshots() const {
  CheckResult out;
  const std::int64_t now = now_seconds();
  auto judge = [&](const json::Value& snapshot, const std::string& zone, std::string_view state_member,
                   const std::set<std::string>& backing) {
    std::string id = str_field(snapshot, {"id"});
    if (id.empty() || backing.contains(id) || non_empty_array(snapshot, "references")) return;
    if (net::older_than_30_days(str_field(snapshot, {"creation_date", "created_at"}), now) != true) return;
    if (state_of(snapshot, id, state_member, out) != "available") return;
    // A public Block Storage snapshot can be used by anyone: who uses it is not known here.
    const bool shared = json::lenient::parse_bool(snapshot, "public") == true;
    double gib = size_gib(snapshot, 20.0);
    out.found.push_back(
        finding(id, zone, "Snapshot",
                "Old Scaleway snapshot: " + label(snapshot, id) + " (" + json::format_fixed(gib, 1) + " GB)",
                gib * 0.02, shared ? "REVIEW" : "DELETE"));
  };
  for (const auto& zone : zones_) {
    // Without the zone's images, no snapshot of it is known to back none.
    std::set<std::string> backing;
    try {
      backing = image_snapshot_ids(zone);
    } catch (const std::exception& e) {
      out.unjudged.push_back({std::nullopt, e.what(), zone + " images"});
      continue;
    }
    in_zone(out, zone, "snapshots", [&] {
      for (const auto& snapshot : list_zone_resource(zone, "snapshots")) judge(snapshot, zone, "state", backing);
    });
    if (!block_storage_serves(zone)) continue;
    in_zone(out, zone, "block snapshots", [&] {
      for (const auto& snapshot : list_zone(zone_path("block/v1", zone, "snapshots"), "snapshots", "page_size"))
        judge(snapshot, zone, "status", backing);
    });
  }
  return out;
}

std::vector<WastedResource> ScalewayScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::scaleway
