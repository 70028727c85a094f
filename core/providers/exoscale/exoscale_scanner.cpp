#include "core/providers/exoscale/exoscale_scanner.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/json/lenient.h"
#include "core/json/number_format.h"
#include "core/net/crypto.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/exoscale/exoscale_check_table.h"
#include "core/text/utf8.h"

namespace veydrin::exoscale {
namespace {

using json::lenient::str_field;

// The list under `member`; an answer without it is no empty list: what it holds is unknown.
std::vector<json::Value> list(const json::Value& reply, std::string_view path, std::string_view member) {
  const auto* items = json::member(reply, member);
  if (!items || !items->is_array())
    throw std::runtime_error("Exoscale API " + std::string(path) + " answered no " + std::string(member) + " list");
  return std::vector<json::Value>(items->begin(), items->end());
}

// The item's state; none (noted as unjudged) when it gives none.
std::optional<std::string> state_of(const json::Value& item, const std::string& id, CheckResult& out) {
  return given_or_unjudged(str_field(item, {"state"}), out.unjudged, id, "state");
}

std::string nested_text(const json::Value& item, std::string_view path) {
  const auto* value = json::lenient::value_by_path(item, path);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::string label(const json::Value& item, const std::string& id) {
  std::string name = str_field(item, {"name"});
  return name.empty() ? id : name;
}

// Sizes are GiB; nothing usable gives `fallback`.
double size_gib(const json::Value& item, double fallback) {
  double v = json::lenient::parse_f64(item, {"size"}).value_or(0);
  return v > 0 ? v : fallback;
}

WastedResource finding(std::string id, const std::string& zone, const char* type, std::string details, double cost) {
  return {std::move(id), "Exoscale", zone, type, std::move(details), cost, "DELETE"};
}

// The zone an address names ("https://api-de-fra-1.exoscale.com/v2" names "de-fra-1"); "global"
// for any other address.
std::string zone_of(std::string_view url) {
  auto host = url.find("://api-");
  auto end = url.find(".exoscale.com");
  if (host == std::string_view::npos || end == std::string_view::npos || end <= host + 7) return "global";
  return std::string(url.substr(host + 7, end - host - 7));
}

}  // namespace

std::string base_url_for(std::string_view endpoint) {
  return net::endpoint_base_url(endpoint, kApiBaseUrl, "/v2", "/v2");
}

std::string zone_base_url(std::string_view zone) { return "https://api-" + std::string(zone) + ".exoscale.com/v2"; }

std::string authorization(std::string_view api_key, std::string_view secret, std::string_view method,
                          std::string_view escaped_path, std::string_view body, const Params& query,
                          std::int64_t expires) {
  std::vector<std::pair<std::string, std::string>> once;
  for (const auto& [name, value] : query)
    if (std::count_if(query.begin(), query.end(), [&](const auto& p) { return p.first == name; }) == 1)
      once.emplace_back(name, value);
  std::sort(once.begin(), once.end());
  std::string names, values;
  for (const auto& [name, value] : once) {
    names += (names.empty() ? "" : ";") + name;
    values += value;
  }
  std::string message = std::string(method) + " " + std::string(escaped_path) + "\n" + std::string(body) + "\n" +
                        values + "\n\n" + std::to_string(expires);
  std::string header = "EXO2-HMAC-SHA256 credential=" + std::string(api_key);
  if (!names.empty()) header += ",signed-query-args=" + names;
  header += ",expires=" + std::to_string(expires);
  header += ",signature=" + net::base64(net::hmac_sha256(secret, message));
  return header;
}

ExoscaleScanner::ExoscaleScanner(std::string_view api_key, std::string_view secret_key, std::string_view endpoint,
                                 const net::ApiOptions& options)
    : all_zones(text::trim(endpoint).empty() && options.base_url.empty()),
      api_key_(text::trim(api_key)),
      secret_key_(text::trim(secret_key)),
      base_url_(options.base_url.empty() ? base_url_for(endpoint) : options.base_url),
      zone_(zone_of(text::trim(endpoint).empty() ? base_url_ : base_url_for(endpoint))),
      route_(options.route),
      limits_(options.limits),
      client_(net::ClientOptions{options.extra_ca_file}) {}

json::Value ExoscaleScanner::request_json(const std::string& base, std::string_view path) const {
  if (api_key_.empty() || secret_key_.empty()) throw std::runtime_error("Exoscale API key and secret key are required");
  net::Request request;
  request.url = base + std::string(path);
  auto url = net::parse_url(request.url);
  if (!url) throw std::runtime_error("Exoscale API address is not an http(s) URL");
  request.headers = {{"Authorization", authorization(api_key_, secret_key_, "GET", url->path, "", {},
                                                     now_seconds() + kSignatureLifetimeSeconds)},
                     {"Accept", "application/json"}};
  request.route = route_;
  request.limits = limits_;
  return net::read_json({"Exoscale", net::RefusalText::body_start, "Invalid Exoscale JSON: "}, path,
                        client_.send(request));
}

std::vector<std::pair<std::string, std::string>> ExoscaleScanner::zones() const {
  if (!all_zones) return {{zone_, base_url_}};
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& zone : list(request_json(base_url_, "/zone"), "/zone", "zones")) {
    std::string name = str_field(zone, {"name"});
    // A zone name is one DNS label of letters, digits and hyphens.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (plain) out.emplace_back(name, zone_url(name));
  }
  if (out.empty()) throw std::runtime_error("Exoscale API /zone lists no zone");
  return out;
}

void ExoscaleScanner::check_auth() const { request_json(base_url_, "/instance"); }

CheckResult ExoscaleScanner::judge_instances() const {
  // A member of an instance pool (an SKS node pool runs its nodes in one) names its manager, and
  // the pool lists it among its instances: either keeps it.
  CheckResult out;
  for (const auto& [zone, base] : zones()) {
    auto instances = list(request_json(base, "/instance"), "/instance", "instances");
    std::set<std::string> pooled;
    for (const auto& pool : list(request_json(base, "/instance-pool"), "/instance-pool", "instance-pools"))
      if (const auto* members = json::member(pool, "instances"); members && members->is_array())
        for (const auto& vm : *members) pooled.insert(str_field(vm, {"id"}));
    for (const auto& vm : instances) {
      std::string id = str_field(vm, {"id"});
      if (const auto* manager = json::member(vm, "manager"); id.empty() || (manager && !manager->is_null())) continue;
      if (pooled.contains(id) || state_of(vm, id, out) != "stopped") continue;
      std::string family = nested_text(vm, "instance-type.family"), size = nested_text(vm, "instance-type.size");
      std::string type = family.empty() || size.empty() ? "unknown" : family + "." + size;
      out.found.push_back(finding(std::move(id), zone, "Instance",
                                  "Stopped Exoscale instance: " + label(vm, id) + " (" + type + ")", 10.0));
    }
  }
  return out;
}

CheckResult ExoscaleScanner::judge_volumes() const {
  // Only a settled, detached volume with no instance is judged.
  CheckResult out;
  for (const auto& [zone, base] : zones()) {
    for (const auto& volume : list(request_json(base, "/block-storage"), "/block-storage", "block-storage-volumes")) {
      std::string id = str_field(volume, {"id"});
      if (id.empty()) continue;
      // "instance" is left out while the volume is attached to none; one that names no id is no
      // proof of that.
      if (const auto* instance = json::member(volume, "instance"); instance && !instance->is_null()) {
        if (nested_text(volume, "instance.id").empty())
          add_unjudged(out.unjudged, id, "instance", "names no instance id");
        continue;
      }
      if (state_of(volume, id, out) != "detached") continue;
      double size = size_gib(volume, 10.0);
      out.found.push_back(
          finding(std::move(id), zone, "Volume",
                  "Unattached Exoscale volume: " + label(volume, id) + " (" + json::format_fixed(size, 0) + " GB)",
                  size * 0.08));
    }
  }
  return out;
}

// An Elastic IP names no instance; the instances and instance pools name theirs (a pool holds
// its addresses for every member it starts, also while it has none). Each instance's details are
// read, so one that cannot be read fails the check rather than leave its addresses looking free.
CheckResult ExoscaleScanner::judge_public_ips() const {
  CheckResult out;
  for (const auto& [zone, base] : zones()) {
    std::set<std::string> in_use;
    // A holder without Elastic IPs leaves the member out.
    auto add_held = [&](const json::Value& holder) {
      if (const auto* ips = json::member(holder, "elastic-ips"); ips && ips->is_array())
        for (const auto& ip : *ips) in_use.insert(str_field(ip, {"id"}));
    };
    for (const auto& vm : list(request_json(base, "/instance"), "/instance", "instances")) {
      std::string id = str_field(vm, {"id"});
      if (id.empty()) continue;
      add_held(request_json(base, "/instance/" + net::percent_encode(id)));
    }
    for (const auto& pool : list(request_json(base, "/instance-pool"), "/instance-pool", "instance-pools"))
      add_held(pool);
    for (const auto& ip : list(request_json(base, "/elastic-ip"), "/elastic-ip", "elastic-ips")) {
      std::string id = str_field(ip, {"id"});
      if (id.empty() || in_use.contains(id)) continue;
      std::string address = str_field(ip, {"ip"});
      out.found.push_back(
          finding(address.empty() ? id : address, zone, "Public IP", "Unassigned Exoscale Elastic IP", 2.0));
    }
  }
  return out;
}

CheckResult ExoscaleScanner::judge_snapshots() const {
  // States: snapshotting, exporting and deleting are on their way; ready and exported are
  // settled; error and deleted are not judged.
  CheckResult out;
  const net::PreciseInstant cutoff{now_seconds() - 2'592'000, 0};
  for (const auto& [zone, base] : zones()) {
    for (const auto& snapshot : list(request_json(base, "/snapshot"), "/snapshot", "snapshots")) {
      std::string id = str_field(snapshot, {"id"});
      if (id.empty()) continue;
      auto state = state_of(snapshot, id, out);
      if (state != "ready" && state != "exported") continue;
      auto given = given_or_unjudged(str_field(snapshot, {"created-at"}), out.unjudged, id, "created-at");
      if (!given) continue;
      auto created = net::parse_time_with_offset(*given);
      if (!created) {
        add_unjudged(out.unjudged, id, "created-at", "not a date and time");
        continue;
      }
      if (!(*created < cutoff)) continue;
      double size = size_gib(snapshot, 10.0);
      out.found.push_back(finding(
          std::move(id), zone, "Snapshot",
          "Old Exoscale snapshot: " + label(snapshot, id) + " (" + json::format_fixed(size, 0) + " GB)", size * 0.02));
    }
  }
  return out;
}

std::vector<WastedResource> ExoscaleScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::exoscale
