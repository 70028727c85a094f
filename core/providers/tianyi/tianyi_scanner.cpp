#include "core/providers/tianyi/tianyi_scanner.h"

#include <algorithm>
#include <stdexcept>

#include "core/net/url.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/providers/object_storage/storage_request.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tianyi/tianyi_check_table.h"
#include "core/providers/tianyi/tianyi_signers.h"
#include "core/text/utf8.h"

namespace veydrin::tianyi {
namespace {

constexpr std::string_view kProvider = "Tianyi";
constexpr int kInstancesPerPage = 50;  // list-instances and the EIP list take 1 to 50
constexpr int kDisksPerPage = 300;     // list-ebs takes up to 300

// A text member, or nullopt when it is missing or not a text.
std::optional<std::string> text_of(const json::Value& item, std::string_view name) {
  const json::Value& found = signed_api::at(item, {name});
  if (!found.is_string()) return std::nullopt;
  return found.get<std::string>();
}

std::string name_of(const json::Value& item, std::initializer_list<std::string_view> names) {
  for (auto name : names)
    if (auto text = text_of(item, name); text && !text->empty()) return *text;
  return "Unnamed";
}

WastedResource finding(std::string id, const std::string& region, std::string type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), std::string(kProvider), region, std::move(type), std::move(details), cost, action};
}

// A disk status of the list-ebs description: idle, in use or passing. A status it does not name
// is neither.
enum class DiskState { idle, not_idle, unknown };
DiskState disk_state(std::string_view status) {
  // The vendor's own models name an idle disk "unattached", "detached" or "available".
  for (std::string_view idle : {"unattached", "detached", "available"})
    if (status == idle) return DiskState::idle;
  for (std::string_view other : {"attached", "in-use", "attaching", "detaching", "creating", "expired", "freezing",
                                 "frozen", "deleting", "extending", "backup", "restoring", "error"})
    if (status == other) return DiskState::not_idle;
  return DiskState::unknown;
}

// The target groups an action forwards to ("forwardConfig.targetGroups[].targetGroupID"), and
// whether it redirects to another listener instead.
void read_action(const json::Value& action, bool& redirects, std::vector<std::string>& groups) {
  if (text_of(action, "type") == "redirect") redirects = true;
  for (const auto& group : signed_api::list_at(action, {"forwardConfig", "targetGroups"}))
    if (auto id = text_of(group, "targetGroupID"); id && !id->empty()) groups.push_back(*id);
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

CheckResult TianyiScanner::judge_host() const {
  CheckResult out;
  for (const auto& host :
       list_pages(settings_.ecs_host, "/v4/ecs/list-instances", "results", kInstancesPerPage, true)) {
    auto id = text_of(host, "instanceID");
    auto status = text_of(host, "instanceStatus");
    if (!id || !status) {
      out.unjudged.push_back({1, "the listing names no instanceID or instanceStatus", "cloud host"});
      continue;
    }
    // Only a settled stop: starting, stopping, restarting, rebuild, backingup and the rest pass. One
    // its owner protected from deletion is kept.
    if (*status != "stopped" || signed_api::at(host, {"deletionProtection"}) == true) continue;
    // onDemand false is a yearly or monthly host: deleting it saves nothing until the term ends.
    const bool prepaid = signed_api::at(host, {"onDemand"}) == false;
    out.found.push_back(
        finding(*id, region_, "Cloud Host",
                "Stopped host: " + name_of(host, {"instanceName", "displayName"}) +
                    (prepaid ? signed_api::prepaid_term(text_of(host, "expiredTime").value_or("")) : ""),
                40.0, prepaid ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult TianyiScanner::judge_disk() const {
  CheckResult out;
  for (const auto& disk : list_pages(settings_.ebs_host, "/v4/ebs/list-ebs", "diskList", kDisksPerPage, false)) {
    auto id = text_of(disk, "diskID");
    auto status = text_of(disk, "diskStatus");
    if (!id || !status) {
      out.unjudged.push_back({1, "the listing names no diskID or diskStatus", "disk"});
      continue;
    }
    const DiskState state = disk_state(*status);
    if (state == DiskState::unknown) {
      add_unjudged(out.unjudged, *id, "status", "a disk status the description does not name: " + *status);
      continue;
    }
    // A disk that names its instance or an attachment is in use whatever its status says; a frozen
    // one waits on its payment.
    if (state != DiskState::idle || signed_api::names_something(disk, {"instanceID"}) ||
        signed_api::names_something(disk, {"attachments"}) || signed_api::at(disk, {"diskFreeze"}) == true)
      continue;
    const std::int64_t size = signed_api::integer_at(disk, {"diskSize"}).value_or(0);
    // Ordered with its host (isPackaged), the disk's term is the host's.
    const bool packaged = signed_api::at(disk, {"isPackaged"}) == true;
    out.found.push_back(
        finding(*id, region_, "Hard Disk",
                "Unattached disk: " + name_of(disk, {"diskName"}) + " (" + std::to_string(size) + " GB)" +
                    (packaged ? signed_api::prepaid_term(text_of(disk, "expireTime").value_or("")) : ""),
                std::max(static_cast<double>(size) * 0.3, 2.0), packaged ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult TianyiScanner::scan_eip() const {
  CheckResult out;
  for (const auto& eip : list_pages(settings_.vpc_host, "/v4/eip/new-list", "eips", kInstancesPerPage, true)) {
    auto id = text_of(eip, "ID");
    auto status = text_of(eip, "status");
    if (!id || !status) {
      out.unjudged.push_back({1, "the listing names no ID or status", "EIP"});
      continue;
    }
    // DOWN is unbound; ACTIVE, FREEZING, EXPIRED and the passing states are not judged. An address
    // that names what it is bound to is in use.
    if (*status != "DOWN" || signed_api::names_something(eip, {"associationID"}) ||
        signed_api::names_something(eip, {"portID"}) || signed_api::names_something(eip, {"privateIpAddress"}))
      continue;
    // billingMethod "periodic" is a yearly or monthly address; one ordered with a host
    // (isPackaged) shares its term.
    const bool prepaid = text_of(eip, "billingMethod") == "periodic" || signed_api::at(eip, {"isPackaged"}) == true;
    out.found.push_back(finding(*id, region_, "EIP",
                                "Unbound EIP: " + text_of(eip, "eipAddress").value_or("unknown") +
                                    (prepaid ? signed_api::prepaid_term(text_of(eip, "expiredAt").value_or("")) : ""),
                                20.0, prepaid ? "REVIEW" : "DELETE"));
  }
  return out;
}

std::optional<bool> TianyiScanner::serves_nothing(const std::string& id, std::vector<Unjudged>& unjudged) const {
  try {
    const json::Value listeners = list_of("/v4/elb/list-listener", {{"loadBalancerID", id}});
    if (listeners.empty()) return true;
    bool redirects = false;
    std::vector<std::string> groups;
    for (const auto& listener : listeners) read_action(signed_api::at(listener, {"defaultAction"}), redirects, groups);
    for (const auto& rule : list_of("/v4/elb/list-rule", {{"loadBalancerID", id}}))
      read_action(signed_api::at(rule, {"action"}), redirects, groups);
    if (redirects) return false;
    for (const auto& group : groups)
      if (!list_of("/v4/elb/list-target", {{"targetGroupID", group}}).empty()) return false;
    return true;
  } catch (const std::exception& e) {
    add_unjudged(unjudged, id, "listeners and targets", e.what());
    return std::nullopt;
  }
}

CheckResult TianyiScanner::scan_lb() const {
  CheckResult out;
  for (const auto& lb : list_of("/v4/elb/list-loadbalancer", {})) {
    auto id = text_of(lb, "ID");
    auto status = text_of(lb, "status");
    if (!id || !status) {
      out.unjudged.push_back({1, "the listing names no ID or status", "load balancer"});
      continue;
    }
    // One its owner protected from deletion is kept.
    if (*status != "ACTIVE" || signed_api::at(lb, {"deleteProtection"}) == true) continue;
    if (serves_nothing(*id, out.unjudged) != true) continue;
    // Switched off by its administrator (adminStatus DOWN), it may be switched on again.
    const bool switched_off = text_of(lb, "adminStatus").value_or("ACTIVE") != "ACTIVE";
    out.found.push_back(finding(*id, region_, "Load Balancer", "Idle load balancer: " + name_of(lb, {"name"}), 30.0,
                                switched_off ? "REVIEW" : "DELETE"));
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
  object_storage::AccountTargets targets;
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
    targets.note(name, facts);
    if (auto found = object_storage::bucket_finding(object_storage::kOos, name, region_, facts))
      out.found.push_back(std::move(*found));
    object_storage::add_undecided(out.unjudged, name, facts);
  }
  targets.weigh(out);
  return out;
}

std::vector<WastedResource> TianyiScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::tianyi
