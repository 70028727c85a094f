#include "core/providers/hetzner/hetzner_scanner.h"

#include <limits>
#include <set>
#include <stdexcept>

#include "core/json/lenient.h"
#include "core/json/number_format.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/providers/hetzner/hetzner_check_table.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::hetzner {
namespace {

using json::lenient::str_field;

// A JSON integer that fits a signed 64-bit integer; fractions, exponents and larger values don't.
std::optional<std::int64_t> integer(const json::Value* value) {
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

using json::member;

std::string id_text(const json::Value& item) {
  auto id = integer(member(item, "id"));
  return id ? std::to_string(*id) : std::string();
}

// A nested name: its text when it is a string (empty included), else the default.
std::string nested_name(const json::Value& item, std::string_view path, std::string_view fallback) {
  const auto* value = json::lenient::value_by_path(item, path);
  return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

std::optional<double> number(const json::Value& item, std::string_view name) {
  const auto* value = member(item, name);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

double positive_or(std::optional<double> value, double fallback) { return value && *value > 0 ? *value : fallback; }

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Hetzner", std::move(region), type, std::move(details), cost, action};
}

// Every resource answers `protection.delete`, a bool; a delete of a protected one fails with the
// error code `protected`, so it is advised for review at most. Absent or of another type: the
// resource is unjudged.
std::optional<const char*> advice_under_protection(const json::Value& item, std::vector<Unjudged>& unjudged,
                                                   const std::string& id) {
  const auto* value = json::lenient::value_by_path(item, "protection.delete");
  if (!value || !value->is_boolean()) {
    add_unjudged(unjudged, id, "protection.delete", "not given");
    return std::nullopt;
  }
  return value->get<bool>() ? "REVIEW" : "DELETE";
}

// A volume's or floating IP's `server` is always sent: null when attached to none, else the
// server's id. Absent or of another type, the attachment is unknown.
enum class Attachment { none, attached, unknown };
Attachment server_attachment(const json::Value& item) {
  const auto* server = member(item, "server");
  if (!server) return Attachment::unknown;
  if (server->is_null()) return Attachment::none;
  return integer(server) ? Attachment::attached : Attachment::unknown;
}

}  // namespace

HetznerScanner::HetznerScanner(std::string token, const net::ApiOptions& options)
    : api_("Hetzner", kApiBaseUrl, std::move(token), options) {}

json::Value HetznerScanner::request_page(std::string_view path, std::int64_t page) const {
  std::string target = net::with_query("/v1/" + std::string(path), "page=" + std::to_string(page) + "&per_page=50");
  return net::read_json({"Hetzner", net::RefusalText::body_start, "Invalid Hetzner API JSON: "}, path,
                        api_.send(target));
}

std::vector<json::Value> HetznerScanner::list_collection(std::string_view path, std::string_view key,
                                                         std::vector<Unjudged>& cut) const {
  std::vector<json::Value> items;
  // The answer names the next page number; past kLastPage the listing ends with what it read
  // and says so, since what lies beyond is not judged.
  net::read_pages(net::PageBound{static_cast<int>(kLastPage), nullptr}, std::int64_t{1}, [&](std::int64_t page) {
    json::Value reply = request_page(path, page);
    // An answer without its list is no empty collection: what it holds is unknown.
    auto* list = member(reply, key);
    if (!list || !list->is_array())
      throw std::runtime_error("Hetzner API " + std::string(path) + " answered no " + std::string(key) + " list");
    for (auto& item : *list) items.push_back(std::move(item));
    auto next = extract_next_page(reply);
    if (next && *next > kLastPage) {
      cut.push_back({std::nullopt, "more than " + std::to_string(kLastPage) + " pages; the later ones were not read",
                     std::string(path)});
      return std::optional<std::int64_t>();
    }
    return next && *next > page ? next : std::nullopt;
  });
  return items;
}

std::optional<std::int64_t> extract_next_page(const json::Value& reply) {
  return integer(json::lenient::value_by_path(reply, "meta.pagination.next_page"));
}

std::optional<double> parse_server_monthly_cost(const json::Value& server) {
  const auto* prices = json::lenient::value_by_path(server, "server_type.prices");
  if (!prices || !prices->is_array()) return std::nullopt;
  for (const auto& price : *prices) {
    const auto* gross = json::lenient::value_by_path(price, "price_monthly.gross");
    if (!gross || !gross->is_string()) continue;
    if (auto value = text::parse_double(gross->get_ref<const std::string&>())) return value;
  }
  return std::nullopt;
}

void HetznerScanner::check_auth() const {
  std::vector<Unjudged> cut;
  list_collection("servers", "servers", cut);
}

CheckResult HetznerScanner::judge_servers() const {
  CheckResult out;
  for (const auto& server : list_collection("servers", "servers", out.unjudged)) {
    auto status = text::to_lower_ascii(str_field(server, {"status"}));
    // A locked server has an action under way.
    if ((status != "off" && status != "stopped") || json::lenient::parse_bool(server, "locked") == true) continue;
    std::string id = id_text(server);
    if (id.empty()) id = str_field(server, {"name"});
    if (id.empty()) continue;
    auto action = advice_under_protection(server, out.unjudged, id);
    if (!action) continue;
    // A server that load balancers name as their target is configured to serve: not proven idle.
    const auto* balancers = member(server, "load_balancers");
    if (!balancers || !balancers->is_array()) {
      add_unjudged(out.unjudged, id, "load_balancers", "not given");
      continue;
    }
    if (!balancers->empty()) action = "REVIEW";
    // Traffic in the current billing period: a server switched off after serving is not proven
    // idle. A counter that is null or absent is unknown.
    bool traffic_unknown = false;
    for (const char* counter : {"outgoing_traffic", "ingoing_traffic"}) {
      auto bytes = integer(member(server, counter));
      if (!bytes) {
        add_unjudged(out.unjudged, id, counter, "not given");
        traffic_unknown = true;
      } else if (*bytes > 0) {
        action = "REVIEW";
      }
    }
    if (traffic_unknown) continue;
    std::string name = str_field(server, {"name"});
    std::string label = name.empty() ? id : name;
    std::string details =
        "Stopped Hetzner server: " + label + " (" + nested_name(server, "server_type.name", "unknown") + ")";
    // Servers name their location directly; `datacenter` was deprecated and is gone from newer answers.
    std::string region = nested_name(server, "location.name", "");
    if (region.empty()) region = nested_name(server, "datacenter.location.name", "global");
    out.found.push_back(finding(std::move(id), std::move(region), "Server", std::move(details),
                                parse_server_monthly_cost(server).value_or(8.0), *action));
  }
  return out;
}

CheckResult HetznerScanner::judge_volumes() const {
  CheckResult out;
  for (const auto& volume : list_collection("volumes", "volumes", out.unjudged)) {
    const auto* servers = member(volume, "servers");
    auto attachment = server_attachment(volume);
    if (attachment == Attachment::attached || (servers && servers->is_array() && !servers->empty())) continue;
    std::string id = id_text(volume);
    if (id.empty()) continue;
    if (attachment == Attachment::unknown) {
      add_unjudged(out.unjudged, id, "server", "neither null nor a server id");
      continue;
    }
    // Statuses: creating, available; only a settled volume is judged.
    if (given_or_unjudged(str_field(volume, {"status"}), out.unjudged, id, "status") != "available") continue;
    auto action = advice_under_protection(volume, out.unjudged, id);
    if (!action) continue;
    std::string name = str_field(volume, {"name"});
    double size = positive_or(number(volume, "size"), 10.0);
    std::string details =
        "Unattached Hetzner volume: " + (name.empty() ? id : name) + " (" + json::format_fixed(size, 0) + " GB)";
    out.found.push_back(finding(std::move(id), nested_name(volume, "location.name", "global"), "Volume",
                                std::move(details), size * 0.05, *action));
  }
  return out;
}

CheckResult HetznerScanner::judge_floating_ips() const {
  CheckResult out;
  for (const auto& address : list_collection("floating_ips", "floating_ips", out.unjudged)) {
    auto attachment = server_attachment(address);
    if (attachment == Attachment::attached) continue;
    std::string ip = str_field(address, {"ip"});
    if (ip.empty()) continue;
    if (attachment == Attachment::unknown) {
      add_unjudged(out.unjudged, ip, "server", "neither null nor a server id");
      continue;
    }
    auto action = advice_under_protection(address, out.unjudged, ip);
    if (!action) continue;
    out.found.push_back(finding(std::move(ip), nested_name(address, "home_location.name", "global"), "Floating IP",
                                "Unassigned Hetzner Floating IP", 1.5, *action));
  }
  return out;
}

CheckResult HetznerScanner::judge_snapshots() const {
  CheckResult out;
  // A server names the image it was built from: that snapshot is what it rebuilds to.
  std::set<std::int64_t> built_from;
  for (const auto& server : list_collection("servers", "servers", out.unjudged))
    if (auto image = integer(json::lenient::value_by_path(server, "image.id"))) built_from.insert(*image);
  for (const auto& image : list_collection("images?type=snapshot", "images", out.unjudged)) {
    if (text::to_lower_ascii(str_field(image, {"type"})) != "snapshot") continue;
    auto created = net::parse_rfc3339(str_field(image, {"created"}));
    if (!created || *created >= now_seconds() - 2'592'000) continue;
    std::string id = id_text(image);
    if (id.empty()) continue;
    // Statuses: creating, available, unavailable; only an available snapshot is judged.
    if (given_or_unjudged(str_field(image, {"status"}), out.unjudged, id, "status") != "available") continue;
    if (built_from.contains(*integer(member(image, "id")))) continue;
    auto action = advice_under_protection(image, out.unjudged, id);
    if (!action) continue;
    std::string label = str_field(image, {"description", "name"});
    if (label.empty()) label = "unnamed";
    double size = positive_or(number(image, "image_size"), 20.0);
    out.found.push_back(finding(std::move(id), "global", "Snapshot",
                                "Old Hetzner snapshot: " + label + " (" + json::format_fixed(size, 1) + " GB)",
                                size * 0.01, *action));
  }
  return out;
}

std::vector<WastedResource> HetznerScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::hetzner
