#include "core/providers/ovh/ovh_scanner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>

#include "core/json/lenient.h"
#include "core/json/number_format.h"
#include "core/net/bearer_api.h"
#include "core/net/crypto.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/ovh/ovh_check_table.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::ovh {
namespace {

using json::lenient::parse_f64;
using json::lenient::str_field;

constexpr std::string_view kVersionPath = "/1.0";
constexpr double kGibibyte = 1024.0 * 1024.0 * 1024.0;
// The settled instance states (cloud.instance.InstanceStatusEnum, lower-cased) in which an
// instance does no work; passing states such as "shelving" or "unshelving" are not judged.
constexpr std::array<std::string_view, 7> kIdleStates = {"stopped", "shutoff",           "suspended", "paused",
                                                         "shelved", "shelved_offloaded", "error"};

std::string region(const json::Value& item) {
  std::string name = str_field(item, {"region"});
  return name.empty() ? "global" : name;
}

// Sizes are gigabytes, but some replies count bytes: 1 GiB or more is such a count (a 2 TB
// volume is no 0 GB one); nothing usable gives `fallback`.
double size_gb(const json::Value& item, double fallback) {
  double raw = parse_f64(item, {"size", "sizeGb"}).value_or(0);
  double size = raw >= kGibibyte ? raw / kGibibyte : raw;
  return size > 0 ? size : fallback;
}

bool non_empty_list_or_text(const json::Value& item, std::string_view name) {
  if (!item.is_object()) return false;
  auto it = item.find(name);
  if (it == item.end()) return false;
  return (it->is_array() && !it->empty()) || (it->is_string() && !it->get_ref<const std::string&>().empty());
}

WastedResource finding(std::string id, const json::Value& item, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "OVHcloud", region(item), type, std::move(details), cost, action};
}

std::string read_body(const net::Response& response) { return text::to_valid_utf8(response.body); }

// The items of a listing answer: the array the API sends (or an "items" array); an answer
// without one is no empty listing.
std::vector<json::Value> listed(json::Value reply, std::string_view path) {
  const auto* items = json::member(reply, "items");
  if (!reply.is_array() && !(items && items->is_array()))
    throw std::runtime_error("OVH API GET " + std::string(path) + " answered no list");
  return json::lenient::as_items(std::move(reply));
}

// The lower-cased status; none (noted as unjudged) when the item gives none.
std::optional<std::string> status_of(const json::Value& item, const std::string& id, CheckResult& out) {
  auto status = given_or_unjudged(str_field(item, {"status", "state"}), out.unjudged, id, "status");
  if (status) *status = text::to_lower_ascii(*status);
  return status;
}

// Ids named by a listing, or why it could not be read: what it would name is then unknown.
struct Named {
  std::set<std::string> ids;
  std::string unread;
};

Named named_by(const std::function<void(std::set<std::string>&)>& read) {
  Named out;
  try {
    read(out.ids);
  } catch (const std::exception& e) {
    out.unread = e.what();
  }
  return out;
}

}  // namespace

OvhSettings OvhSettings::with_endpoints(const net::EndpointOverrides& endpoints) {
  OvhSettings settings;
  settings.europe_host = endpoints.base_url("ovh", kEuropeService, kEuropeHost);
  settings.canada_host = endpoints.base_url("ovh", kCanadaService, kCanadaHost);
  settings.united_states_host = endpoints.base_url("ovh", kUnitedStatesService, kUnitedStatesHost);
  return settings;
}

std::string base_url_for(std::string_view endpoint, const OvhSettings& settings) {
  std::string_view trimmed = text::trim(endpoint);
  std::string alias = text::to_lower_ascii(trimmed);
  if (alias.empty() || alias == "eu" || alias == "ovh-eu") return settings.europe_host + std::string(kVersionPath);
  if (alias == "ca" || alias == "ovh-ca") return settings.canada_host + std::string(kVersionPath);
  if (alias == "us" || alias == "ovh-us") return settings.united_states_host + std::string(kVersionPath);
  std::string url(trimmed);
  if (!url.starts_with("http://") && !url.starts_with("https://")) url = "https://" + url;
  if (url.ends_with(kVersionPath)) return url;
  while (url.ends_with('/')) url.pop_back();
  return url + std::string(kVersionPath);
}

std::string build_signature(std::string_view application_secret, std::string_view consumer_key, std::string_view method,
                            std::string_view url, std::string_view body, std::int64_t timestamp) {
  std::string signed_text;
  signed_text.reserve(application_secret.size() + consumer_key.size() + method.size() + url.size() + body.size() + 26);
  for (std::string_view part : {application_secret, consumer_key, method, url, body}) {
    signed_text += part;
    signed_text += '+';
  }
  signed_text += std::to_string(timestamp);
  return "$1$" + net::hex(net::sha1(signed_text));
}

OvhScanner::OvhScanner(std::string application_key, std::string application_secret, std::string consumer_key,
                       std::string_view endpoint, std::string project_id, OvhSettings settings)
    : application_key_(std::move(application_key)),
      application_secret_(std::move(application_secret)),
      consumer_key_(std::move(consumer_key)),
      base_url_(base_url_for(endpoint, settings)),
      project_id_(std::move(project_id)),
      settings_(std::move(settings)),
      client_(net::ClientOptions{settings_.extra_ca_file}) {}

std::int64_t OvhScanner::get_server_timestamp() const {
  net::Request request;
  request.url = base_url_ + "/auth/time";
  request.route = settings_.route;
  request.limits = settings_.limits;
  net::Response response = client_.send(request);
  std::string body = read_body(response);
  if (!response.ok())
    throw std::runtime_error("OVH time API failed (" + std::to_string(response.status) + "): " + body);
  auto seconds = text::parse_int64(text::trim(body));
  if (!seconds) throw std::runtime_error("Invalid OVH time response: " + body + " (not a decimal 64-bit integer)");
  return *seconds;
}

json::Value OvhScanner::signed_json_request(std::string_view method, std::string_view path,
                                            const std::optional<json::Value>& body) const {
  net::Request request;
  request.method = std::string(method);
  request.url = base_url_ + std::string(path);
  request.body = body ? body->dump() : std::string();
  const std::int64_t timestamp = get_server_timestamp();
  request.headers = {
      {"X-Ovh-Application", application_key_},
      {"X-Ovh-Consumer", consumer_key_},
      {"X-Ovh-Timestamp", std::to_string(timestamp)},
      {"X-Ovh-Signature",
       build_signature(application_secret_, consumer_key_, method, request.url, request.body, timestamp)},
      {"Content-Type", "application/json"},
  };
  request.route = settings_.route;
  request.limits = settings_.limits;
  net::Response response = client_.send(request);
  if (response.ok() && text::is_blank(response.body)) return nullptr;
  return net::read_json({"OVH", net::RefusalText::body_start, "Invalid OVH JSON response: "},
                        std::string(method) + " " + std::string(path), response);
}

std::vector<std::string> OvhScanner::list_projects() const {
  std::vector<std::string> ids;
  for (const auto& element : listed(signed_json_request("GET", "/cloud/project"), "/cloud/project")) {
    std::string id =
        element.is_string() ? element.get<std::string>() : str_field(element, {"project_id", "serviceName", "id"});
    if (!text::is_blank(id)) ids.push_back(std::move(id));
  }
  return ids;
}

std::string OvhScanner::resolve_project_id() const {
  if (!text::is_blank(project_id_)) return project_id_;
  auto ids = list_projects();
  if (ids.empty()) throw std::runtime_error("No OVH Public Cloud project found. Please set project_id.");
  return ids.front();
}

std::string OvhScanner::check_connection() const {
  auto ids = list_projects();
  if (ids.empty()) throw std::runtime_error("Authenticated, but no OVH Public Cloud project is visible");
  if (text::is_blank(project_id_)) return ids.front();
  std::string_view wanted = text::trim(project_id_);
  for (const auto& id : ids)
    if (id == wanted) return project_id_;
  throw std::runtime_error("Configured project_id '" + project_id_ + "' not found in account");
}

std::vector<json::Value> OvhScanner::project_items(std::string_view collection) const {
  // The id goes into the path trimmed (as check_connection compares it) and as one segment.
  std::string project = net::percent_encode(text::trim(resolve_project_id()));
  const std::string path = "/cloud/project/" + project + "/" + std::string(collection);
  return listed(signed_json_request("GET", path), path);
}

std::int64_t OvhScanner::now_seconds() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

CheckResult OvhScanner::judge_instances() const {
  // A Managed Kubernetes node (cloud.kube.Node) names the instance it runs on: its node pool
  // keeps it, so it is for review.
  const Named nodes = named_by([&](std::set<std::string>& ids) {
    for (const auto& cluster : project_items("kube"))
      if (cluster.is_string())
        for (const auto& node : project_items("kube/" + net::percent_encode(cluster.get<std::string>()) + "/node"))
          if (auto instance = str_field(node, {"instanceId"}); !instance.empty()) ids.insert(std::move(instance));
  });
  // An instance with pending operations (operationIds) is on its way somewhere.
  CheckResult out;
  for (const auto& instance : project_items("instance")) {
    std::string id = str_field(instance, {"id", "instanceId"});
    if (id.empty() || non_empty_list_or_text(instance, "operationIds")) continue;
    auto status = status_of(instance, id, out);
    if (!status || std::find(kIdleStates.begin(), kIdleStates.end(), *status) == kIdleStates.end()) continue;
    // monthlyBilling is null on hourly billing; an instance billed by the month costs the month
    // whether it is deleted or not.
    const auto* monthly = json::member(instance, "monthlyBilling");
    if (!monthly) {
      add_unjudged(out.unjudged, id, "monthlyBilling", "not given");
      continue;
    }
    if (!nodes.unread.empty()) {
      add_unjudged(out.unjudged, id, "Kubernetes nodes", nodes.unread);
      continue;
    }
    // An instance in error failed, which proves it neither idle nor empty of data; one that sent
    // traffic this month worked within it.
    const bool review = *status == "error" || !monthly->is_null() || nodes.ids.contains(id) ||
                        parse_f64(instance, {"currentMonthOutgoingTraffic"}).value_or(0) > 0;
    std::string name = str_field(instance, {"name"});
    std::string flavor = str_field(instance, {"flavorId", "flavor"});
    std::string details = "Idle OVH instance: " + (name.empty() ? id : name) + " (" + *status + ", flavor " +
                          (flavor.empty() ? "n/a" : flavor) + ")";
    out.found.push_back(
        finding(std::move(id), instance, "Instance", std::move(details), 10.0, review ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult OvhScanner::judge_volumes() const {
  // A volume snapshot (cloud.volume.Snapshot) names the volume it was taken from, which it
  // depends on: such a volume is for review.
  const Named sources = named_by([&](std::set<std::string>& ids) {
    for (const auto& snapshot : project_items("volume/snapshot"))
      if (auto volume = str_field(snapshot, {"volumeId"}); !volume.empty()) ids.insert(std::move(volume));
  });
  // Statuses (cloud.volume.VolumeStatusEnum): only "available" is settled and unattached; the
  // others are in use (in-use), on their way (attaching, creating, extending, ...) or failed.
  CheckResult out;
  for (const auto& volume : project_items("volume")) {
    std::string id = str_field(volume, {"id", "volumeId"});
    if (id.empty()) continue;
    // attachedTo is always a list of instance ids, empty when attached to none.
    const auto* attached = json::member(volume, "attachedTo");
    if (!attached || !attached->is_array()) {
      add_unjudged(out.unjudged, id, "attachedTo", "not given");
      continue;
    }
    if (!attached->empty() || status_of(volume, id, out) != "available") continue;
    if (!sources.unread.empty()) {
      add_unjudged(out.unjudged, id, "volume snapshots", sources.unread);
      continue;
    }
    std::string name = str_field(volume, {"name"});
    double size = size_gb(volume, 50.0);
    std::string details =
        "Unattached OVH volume: " + (name.empty() ? id : name) + " (" + json::format_fixed(size, 0) + " GB)";
    const char* action = sources.ids.contains(id) ? "REVIEW" : "DELETE";
    out.found.push_back(finding(std::move(id), volume, "Volume", std::move(details), size * 0.08, action));
  }
  return out;
}

CheckResult OvhScanner::judge_ips() const {
  // Only additional (failover) IPs are routed to an instance and billed on their own; the
  // project's other IPs belong to their instances and carry no `routedTo`. Status "ok" is
  // settled; "operationPending" is a move under way. An unrouted IP sends `routedTo` null or
  // empty; one that leaves it out is unjudged.
  CheckResult out;
  for (const auto& ip : project_items("ip/failover")) {
    std::string id = str_field(ip, {"ip", "id"});
    if (id.empty() || non_empty_list_or_text(ip, "routedTo")) continue;
    if (status_of(ip, id, out) != "ok") continue;
    if (!json::member(ip, "routedTo")) {
      add_unjudged(out.unjudged, id, "routedTo", "not given");
      continue;
    }
    out.found.push_back(finding(std::move(id), ip, "Public IP", "Unrouted OVH Public IP", 2.0));
  }
  return out;
}

CheckResult OvhScanner::judge_snapshots() const {
  // Instance snapshots are images: only an active one is settled (queued, saving, importing and
  // the like are on their way). One shared beyond the project (visibility other than "private")
  // may back instances elsewhere: for review.
  CheckResult out;
  const net::PreciseInstant cutoff{now_seconds() - 2'592'000, 0};
  // An instance names the image it was built from (`imageId`): that image is in use.
  std::set<std::string> built_from;
  for (const auto& instance : project_items("instance"))
    if (auto image = str_field(instance, {"imageId"}); !image.empty()) built_from.insert(std::move(image));
  for (const auto& snapshot : project_items("snapshot")) {
    std::string id = str_field(snapshot, {"id", "snapshotId"});
    if (id.empty() || built_from.contains(id)) continue;
    // An age that cannot be read proves nothing old.
    std::string when = str_field(snapshot, {"creationDate", "createdAt", "created_at", "creation_date"});
    auto created = net::parse_time_with_offset(when);
    if (!created) {
      add_unjudged(out.unjudged, id, "creationDate", when.empty() ? "not given" : "not a date and time");
      continue;
    }
    if (!(*created < cutoff)) continue;
    if (status_of(snapshot, id, out) != "active") continue;
    auto visibility = given_or_unjudged(str_field(snapshot, {"visibility"}), out.unjudged, id, "visibility");
    if (!visibility) continue;
    double size = size_gb(snapshot, 10.0);
    out.found.push_back(finding(std::move(id), snapshot, "Snapshot",
                                "Old OVH snapshot (" + json::format_fixed(size, 0) + " GB)", size * 0.03,
                                *visibility == "private" ? "DELETE" : "REVIEW"));
  }
  return out;
}

std::vector<WastedResource> OvhScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::ovh
