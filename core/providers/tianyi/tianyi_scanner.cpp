#include "core/providers/tianyi/tianyi_scanner.h"

#include <algorithm>
#include <stdexcept>

#include "core/net/url.h"
#include "core/providers/full_scan.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/storage_request.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tianyi/tianyi_signers.h"
#include "core/text/utf8.h"

namespace veydrin::tianyi {
namespace {

constexpr std::string_view kProvider = "Tianyi";

// Status words are compared as substrings of the upper-cased text: "INACTIVE" contains "ACTIVE".
struct Status {
  std::string text;
  bool has(std::string_view word) const { return text.find(word) != std::string::npos; }
};

Status status_of(const json::Value& item, std::initializer_list<std::string_view> names) {
  return {text::to_upper_unicode(str_field(item, names).value_or(""))};
}

std::string text_or(const json::Value& item, std::initializer_list<std::string_view> names, std::string_view fallback) {
  return std::string(str_field(item, names).value_or(fallback));
}

// Any non-empty member names what the resource is tied to: an empty instanceId next to a
// serverId still means attached.
bool tied(const json::Value& item, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return !str_field(item, {name}).value_or("").empty(); });
}

WastedResource finding(std::string id, const std::string& region, std::string type, std::string details, double cost) {
  return {std::move(id), std::string(kProvider), region, std::move(type), std::move(details), cost, "DELETE"};
}

}  // namespace

std::optional<std::string> extract_xml_tag(std::string_view text, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  auto start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  start += open.size();
  auto end = text.find(close, start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view inner = text::trim(text.substr(start, end - start));
  if (inner.empty()) return std::nullopt;
  return std::string(inner);
}

std::vector<std::string> extract_oos_bucket_names(std::string_view text) {
  constexpr std::string_view kOpen = "<Bucket>";
  constexpr std::string_view kClose = "</Bucket>";
  std::vector<std::string> names;
  for (auto at = text.find(kOpen); at != std::string_view::npos;) {
    std::size_t start = at + kOpen.size();
    auto next = text.find(kOpen, start);
    std::string_view piece = text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    if (auto end = piece.find(kClose); end != std::string_view::npos)
      if (auto name = extract_xml_tag(piece.substr(0, end), "Name")) names.push_back(std::move(*name));
    at = next;
  }
  return names;
}

TianyiScanner::TianyiScanner(std::string access_key, std::string secret_key, std::string region,
                             TianyiSettings settings)
    : access_key_(std::move(access_key)),
      secret_key_(std::move(secret_key)),
      region_(std::move(region)),
      settings_(std::move(settings)),
      client_(settings_.client) {}

std::vector<json::Value> TianyiScanner::items(std::initializer_list<std::string_view> paths,
                                              std::string_view name) const {
  json::Value answer = request_openapi_candidates("GET", paths);
  const std::string n(name);
  const json::Value* list = pick_array(answer, {"result." + n, "returnObj." + n, "data." + n, std::string_view(n)});
  std::vector<json::Value> out;
  if (list)
    for (const auto& item : *list)
      if (item.is_object()) out.push_back(item);  // anything else describes no resource
  return out;
}

std::vector<WastedResource> TianyiScanner::scan_host() const {
  std::vector<WastedResource> out;
  for (const auto& host : items({"/v4/ecs/instances", "/v4/compute/instances"}, "instances")) {
    Status status = status_of(host, {"status", "instanceStatus", "state"});
    if (!status.has("STOP") && !status.has("SHUTOFF") && !status.has("OFFLINE")) continue;
    out.push_back(finding(text_or(host, {"instanceId", "id", "uuid"}, "unknown"), region_, "Cloud Host",
                          "Stopped host: " + text_or(host, {"instanceName", "name", "displayName"}, "Unnamed"), 40.0));
  }
  return out;
}

std::vector<WastedResource> TianyiScanner::scan_disk() const {
  std::vector<WastedResource> out;
  for (const auto& disk : items({"/v4/ebs/volumes", "/v4/disk/volumes"}, "volumes")) {
    Status status = status_of(disk, {"status", "volumeStatus", "state"});
    bool attached = tied(disk, {"instanceId", "serverId", "attachTo"});
    if (!status.has("AVAILABLE") && !status.has("DETACH") && (attached || status.has("ATTACH"))) continue;
    std::int64_t size = i64_field(disk, {"size", "volumeSize", "capacity"}).value_or(0);
    out.push_back(finding(text_or(disk, {"volumeId", "diskId", "id"}, "unknown"), region_, "Hard Disk",
                          "Unattached disk: " + text_or(disk, {"volumeName", "name", "displayName"}, "Unnamed") + " (" +
                              std::to_string(size) + " GB)",
                          std::max(static_cast<double>(size) * 0.3, 2.0)));
  }
  return out;
}

std::vector<WastedResource> TianyiScanner::scan_eip() const {
  std::vector<WastedResource> out;
  for (const auto& eip : items({"/v4/eip/addresses", "/v4/network/eips"}, "eips")) {
    Status status = status_of(eip, {"status", "bindStatus", "state"});
    bool bound = tied(eip, {"instanceId", "bindInstanceId", "associateId"});
    if (!status.has("UNBIND") && !status.has("AVAILABLE") && (bound || status.has("BIND") || status.has("INUSE")))
      continue;
    out.push_back(finding(text_or(eip, {"allocationId", "id", "eipId"}, "unknown"), region_, "EIP",
                          "Unbound EIP: " + text_or(eip, {"eip", "ipAddress", "address"}, "unknown"), 20.0));
  }
  return out;
}

std::vector<WastedResource> TianyiScanner::scan_lb() const {
  std::vector<WastedResource> out;
  for (const auto& lb : items({"/v4/elb/loadbalancers", "/v4/lb/loadbalancers"}, "loadBalancers")) {
    Status status = status_of(lb, {"status", "state", "lifecycleState"});
    bool serving = status.text.empty() || status.has("ACTIVE") || status.has("RUNNING");
    std::int64_t listeners = i64_field(lb, {"listenerCount", "listeners", "listenerNum"}).value_or(0);
    std::int64_t backends = i64_field(lb, {"backendCount", "backendNum", "serverCount"}).value_or(0);
    if (!serving || (listeners != 0 && backends != 0)) continue;
    out.push_back(finding(text_or(lb, {"loadBalancerId", "id", "elbId"}, "unknown"), region_, "Load Balancer",
                          "Idle load balancer: " + text_or(lb, {"loadBalancerName", "name", "displayName"}, "Unnamed"),
                          30.0));
  }
  return out;
}

std::string TianyiScanner::sign_s3(std::string_view method, std::string_view bucket, std::string_view path,
                                   std::string_view date) const {
  return s3v2_authorization(access_key_, secret_key_, method, bucket, path, date);
}

net::Request TianyiScanner::oos_request(std::string_view host, std::string_view bucket, std::string_view path) const {
  // One Date text, signed and sent.
  const std::string date = net::sign::http_date(settings_.seams.now());
  net::Request request;
  request.url = "https://" + std::string(host) + std::string(path);
  request.headers = {{"Authorization", sign_s3("GET", bucket, path, date)}, {"Date", date}};
  request.route = settings_.route;
  request.limits = settings_.limits;
  return request;
}

std::optional<object_storage::StorageAnswer> TianyiScanner::oos_get_text(std::string_view host, std::string_view bucket,
                                                                         std::string_view path) const {
  return object_storage::send_storage_request(client_, oos_request(host, bucket, path));
}

CheckResult TianyiScanner::scan_oos() const {
  if (!net::is_valid_region(region_)) throw std::runtime_error("Tianyi region is not a valid host label: " + region_);
  const std::string oos_host = "oos-" + region_ + "." + settings_.oos_domain;
  net::Response listing = client_.send(oos_request(oos_host, "", "/"));
  if (!listing.ok())
    throw signed_api::refusal(kProvider, "OOS ListBuckets", listing.status,
                              extract_xml_tag(listing.body, "Code").value_or(""),
                              extract_xml_tag(listing.body, "Message").value_or(""));
  CheckResult out;
  for (const auto& name : extract_oos_bucket_names(listing.body)) {
    // A name that could not be a host label is passed over: it could steer the request elsewhere.
    if (text::is_blank(name)) continue;
    if (!object_storage::is_host_safe_bucket_name(name)) {
      out.unjudged.push_back({1, "its name cannot be part of a host name", "bucket skipped"});
      continue;
    }
    const std::string host = name + "." + oos_host;
    constexpr auto kDialect = object_storage::ListingDialect::s3_xml;
    auto emptiness_at = [&](const std::string& at) {
      return object_storage::judge_bucket_emptiness(kDialect, [&](object_storage::ListingKind kind) {
        return object_storage::storage_answer(
            client_, oos_request(at, name, "/?" + object_storage::listing_query(kDialect, kind)));
      });
    };
    auto facts = object_storage::learn_bucket_facts(std::span(&host, 1), emptiness_at, [&](const std::string& at) {
      return object_storage::lifecycle_of(oos_get_text(at, name, "/?lifecycle"));
    });
    if (auto found = object_storage::bucket_finding(object_storage::kOos, name, region_, facts))
      out.found.push_back(std::move(*found));
    object_storage::add_undecided(out.unjudged, name, facts);
  }
  return out;
}

std::vector<WastedResource> TianyiScanner::scan() const {
  return run_all_checks(*this, {&TianyiScanner::scan_oos, &TianyiScanner::scan_host, &TianyiScanner::scan_disk,
                                &TianyiScanner::scan_eip, &TianyiScanner::scan_lb});
}

}  // namespace veydrin::tianyi
