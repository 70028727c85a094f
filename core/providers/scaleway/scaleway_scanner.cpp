#include "core/providers/scaleway/scaleway_scanner.h"

#include <stdexcept>

#include "core/json/lenient.h"
#include "core/json/number_format.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/full_scan.h"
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

// The "size" member in bytes as GiB; `fallback` when it is no positive number.
double size_gib(const json::Value& item, double fallback) {
  const auto* size = json::lenient::value_by_path(item, "size");
  double gib = size && size->is_number() ? size->get<double>() / 1073741824.0 : 0.0;
  return gib > 0 ? gib : fallback;
}

// Every zone in order; the first failing zone fails the whole.
template <class Match>
std::vector<WastedResource> per_zone(const ScalewayScanner& scanner, std::string_view resource, Match match) {
  std::vector<WastedResource> out;
  for (const auto& zone : scanner.zones())
    for (const auto& item : scanner.list_zone_resource(zone, resource))
      if (auto finding = match(item)) {
        finding->region = zone;
        out.push_back(std::move(*finding));
      }
  return out;
}

std::optional<WastedResource> finding(std::string id, const char* type, std::string details, double cost) {
  return WastedResource{std::move(id), "Scaleway", "", type, std::move(details), cost, "DELETE"};
}

std::string label(const json::Value& item, const std::string& id) {
  std::string name = str_field(item, {"name"});
  return name.empty() ? id : name;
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
  // A short page, or reaching the announced total_count, ends the listing; a failing page fails it.
  std::vector<json::Value> items;
  const std::string path = "/instance/v1/zones/" + net::percent_encode(zone) + "/" + std::string(resource);
  net::for_each_numbered_page(net::api_page_bound("Scaleway", path), [&](std::int64_t page) {
    json::Value reply = request_json(path + "?page=" + std::to_string(page) + "&per_page=" + std::to_string(kPageSize));
    if (!reply.is_object()) return false;
    std::size_t on_page = 0;
    if (auto it = reply.find(resource); it != reply.end() && it->is_array())
      for (auto& item : *it) {
        items.push_back(std::move(item));
        ++on_page;
      }
    auto total = reply.find("total_count");
    bool total_reached =
        total != reply.end() && total->is_number_unsigned() && items.size() >= total->get<std::uint64_t>();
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

std::vector<WastedResource> ScalewayScanner::scan_servers() const {
  return per_zone(*this, "servers", [](const json::Value& server) -> std::optional<WastedResource> {
    auto state = text::to_lower_ascii(str_field(server, {"state", "status"}));
    std::string id = str_field(server, {"id"});
    // "stopped in place" keeps the server on its hypervisor, still billed, as stopped.
    if ((state != "stopped" && state != "stopped in place" && state != "stopping") || id.empty()) return std::nullopt;
    std::string type = str_field(server, {"commercial_type", "commercialType"});
    std::string details =
        "Stopped Scaleway instance: " + label(server, id) + " (" + (type.empty() ? "unknown" : type) + ")";
    return finding(std::move(id), "Instance", std::move(details), 8.0);
  });
}

std::vector<WastedResource> ScalewayScanner::scan_volumes() const {
  return per_zone(*this, "volumes", [](const json::Value& volume) -> std::optional<WastedResource> {
    std::string id = str_field(volume, {"id"});
    if (attached(volume) || id.empty()) return std::nullopt;
    double gib = size_gib(volume, 10.0);
    std::string details =
        "Unattached Scaleway volume: " + label(volume, id) + " (" + json::format_fixed(gib, 0) + " GB)";
    return finding(std::move(id), "Volume", std::move(details), gib * 0.08);
  });
}

std::vector<WastedResource> ScalewayScanner::scan_ips() const {
  return per_zone(*this, "ips", [](const json::Value& ip) -> std::optional<WastedResource> {
    std::string id = str_field(ip, {"address", "id"});
    if (attached(ip) || id.empty()) return std::nullopt;
    return finding(std::move(id), "Public IP", "Unassigned Scaleway Public IP", 1.5);
  });
}

std::vector<WastedResource> ScalewayScanner::scan_snapshots() const {
  const std::int64_t now = now_seconds();
  return per_zone(*this, "snapshots", [now](const json::Value& snapshot) -> std::optional<WastedResource> {
    std::string id = str_field(snapshot, {"id"});
    if (id.empty() || net::older_than_30_days(str_field(snapshot, {"creation_date", "created_at"}), now) != true)
      return std::nullopt;
    double gib = size_gib(snapshot, 20.0);
    std::string details = "Old Scaleway snapshot: " + label(snapshot, id) + " (" + json::format_fixed(gib, 1) + " GB)";
    return finding(std::move(id), "Snapshot", std::move(details), gib * 0.02);
  });
}

std::vector<WastedResource> ScalewayScanner::scan() const {
  return run_all_checks(*this, {&ScalewayScanner::scan_servers, &ScalewayScanner::scan_volumes,
                                &ScalewayScanner::scan_ips, &ScalewayScanner::scan_snapshots});
}

}  // namespace veydrin::scaleway
