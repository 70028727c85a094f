// The six checks of the Huawei Cloud scanner.
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/huawei/huawei_check_table.h"
#include "core/providers/huawei/huawei_scanner.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/text/utf8.h"

namespace veydrin::huawei {
namespace {

constexpr auto kDialect = object_storage::ListingDialect::s3_xml;

using signed_api::names_something;
using signed_api::text_at;

WastedResource finding(std::string id, const std::string& region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Huawei", region, type, std::move(details), cost, action};
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A yearly or monthly resource: its finding is only worth a look, its details name the term.
const char* advice(bool prepaid) { return prepaid ? "REVIEW" : "DELETE"; }
std::string term_note(bool prepaid) { return prepaid ? signed_api::prepaid_term("") : std::string(); }

}  // namespace

CheckResult HuaweiScanner::scan_ecs() const {
  CheckResult out;
  for_each_page("ecs", "/v1/", "/cloudservers/detail", {{"status", "SHUTOFF"}}, "servers", Paging::page_number,
                [&](const json::Value& items) {
                  for (const auto& server : items) {
                    // Shut off and at rest: a server with a task under way (powering-on, ...) is passing, and a
                    // locked one is not its user's to change.
                    if (text_at(server, {"status"}) != "SHUTOFF" ||
                        names_something(server, {"OS-EXT-STS:task_state"}) || names_something(server, {"locked"}))
                      continue;
                    // Frozen for arrears or by security (EcmResStatus "freeze"), or locked by an order
                    // (lockSource, lockScene): not its user's to change.
                    const json::Value& metadata = signed_api::at(server, {"metadata"});
                    if (text_at(metadata, {"EcmResStatus"}) == "freeze" || names_something(metadata, {"lockSource"}) ||
                        names_something(metadata, {"lockScene"}))
                      continue;
                    // charging_mode "1" is yearly/monthly: deleting is refused until it is unsubscribed.
                    const bool prepaid = text_at(metadata, {"charging_mode"}) == "1";
                    out.found.push_back(finding(text_at(server, {"id"}), region_, "ECS Instance",
                                                text_at(server, {"name"}) + term_note(prepaid), 0.0, advice(prepaid)));
                  }
                });
  return out;
}

CheckResult HuaweiScanner::scan_evs() const {
  CheckResult out;
  for_each_page("evs", "/v2/", "/cloudvolumes/detail", {{"status", "available"}}, "volumes", Paging::item_offset,
                [&](const json::Value& items) {
                  for (const auto& volume : items) {
                    if (text_at(volume, {"status"}) != "available" || names_something(volume, {"attachments"}))
                      continue;
                    // metadata.orderID names the order of a yearly or monthly disk.
                    const bool prepaid = names_something(volume, {"metadata", "orderID"});
                    out.found.push_back(finding(text_at(volume, {"id"}), region_, "EVS Disk",
                                                text_at(volume, {"name"}) + term_note(prepaid), 10.0, advice(prepaid)));
                  }
                });
  return out;
}

CheckResult HuaweiScanner::scan_eips() const {
  CheckResult out;
  for_each_page("vpc", "/v1/", "/publicips", {}, "publicips", Paging::marker, [&](const json::Value& items) {
    for (const auto& ip : items) {
      // DOWN is unbound; an address that names its port or private address is still in use.
      if (text_at(ip, {"status"}) != "DOWN" || names_something(ip, {"port_id"}) ||
          names_something(ip, {"private_ip_address"}))
        continue;
      // profile.order_id names the order of a yearly or monthly address.
      const bool prepaid = names_something(ip, {"profile", "order_id"});
      out.found.push_back(
          finding(text_at(ip, {"id"}), region_, "EIP", "Unbound" + term_note(prepaid), 20.0, advice(prepaid)));
    }
  });
  return out;
}

CheckResult HuaweiScanner::scan_rds() const {
  CheckResult out;
  for_each_page("rds", "/v3/", "/instances", {}, "instances", Paging::item_offset, [&](const json::Value& items) {
    for (const auto& db : items) {
      std::string status = text::to_lower_unicode(text_at(db, {"status"}));
      // A stopped instance is settled out of service; a failed ("abnormal") or frozen one still
      // holds its data and is only worth a look; every other status is running or passing.
      const char* action = nullptr;
      for (std::string_view word : {"shutdown", "stopped", "paused"})
        if (contains(status, word)) action = "DELETE";
      for (std::string_view word : {"failed", "abnormal", "frozen"})
        if (!action && contains(status, word)) action = "REVIEW";
      if (!action) continue;
      // A yearly or monthly instance (charge_info.charge_mode "prePaid") is paid for its term.
      // Read replicas or a disaster-recovery peer (related_instance) and a distributed database
      // middleware (associated_with_ddm) still rest on it.
      const bool prepaid = text_at(db, {"charge_info", "charge_mode"}) == "prePaid";
      if (prepaid || names_something(db, {"related_instance"}) || names_something(db, {"associated_with_ddm"}))
        action = "REVIEW";
      out.found.push_back(finding(text_at(db, {"id"}), region_, "RDS Instance",
                                  "Potentially idle RDS: " + text_at(db, {"name"}, "Unnamed") + " (status: " + status +
                                      ")" + (prepaid ? signed_api::prepaid_term(text_at(db, {"expiration_time"})) : ""),
                                  30.0, action));
    }
  });
  return out;
}

std::size_t HuaweiScanner::count_items(std::string_view suffix, std::string_view list_member,
                                       const std::string& lb_id) const {
  std::size_t count = 0;
  for_each_page("elb", "/v2/", suffix, {{"loadbalancer_id", lb_id}}, list_member, Paging::marker,
                [&](const json::Value& items) { count += items.size(); });
  return count;
}

CheckResult HuaweiScanner::scan_load_balancers() const {
  CheckResult out;
  for_each_page(
      "elb", "/v2/", "/elb/loadbalancers", {}, "loadbalancers", Paging::marker, [&](const json::Value& items) {
        for (const auto& lb : items) {
          std::string id = text_at(lb, {"id"});
          // Being created, updated or deleted, or in error: not settled. One frozen (for arrears, by
          // the police, unverified, ...) is not its user's to change.
          if (text_at(lb, {"provisioning_status"}) != "ACTIVE" || names_something(lb, {"frozen_scene"})) continue;
          std::string status = text::to_lower_unicode(text_at(lb, {"operating_status"}));
          // A refused count is unknown, not zero; the status alone can still mark the balancer.
          auto count = [&](std::string_view suffix, std::string_view member) -> std::optional<std::size_t> {
            try {
              return count_items(suffix, member, id);
            } catch (const std::exception& e) {
              add_unjudged(out.unjudged, id, member, e.what());
              return std::nullopt;
            }
          };
          auto listeners = count("/elb/listeners", "listeners");
          auto pools = count("/elb/pools", "pools");
          bool switched_off = contains(status, "offline") || contains(status, "disabled");
          bool known_empty = (listeners && *listeners == 0) || (pools && *pools == 0);
          if (!switched_off && !known_empty) continue;
          auto shown = [](const std::optional<std::size_t>& n) {
            return n ? std::to_string(*n) : std::string("unknown");
          };
          // Offline with its listeners and pools still there is a sign, not proof: it may be
          // switched on again. One protected in the console or paid for a term is worth a look.
          const bool configured = !known_empty;
          const bool protected_in_console = text_at(lb, {"protection_status"}, "nonProtection") != "nonProtection";
          const bool prepaid = names_something(lb, {"billing_info"});
          out.found.push_back(finding(id, region_, "Load Balancer",
                                      "Idle ELB: " + text_at(lb, {"name"}, "Unnamed") +
                                          " (listeners=" + shown(listeners) + ", pools=" + shown(pools) +
                                          ", status=" + status + ")" + term_note(prepaid),
                                      45.0, configured || protected_in_console || prepaid ? "REVIEW" : "DELETE"));
        }
      });
  return out;
}

CheckResult HuaweiScanner::scan_obs() const {
  std::vector<std::string> listing_hosts;
  if (!text::is_blank(region_)) {
    if (!net::is_valid_region(region_))
      throw net::Error(net::ErrorKind::construction, "Huawei region cannot be part of a host name");
    listing_hosts.push_back("obs." + region_ + "." + settings_.api_domain);
  }
  listing_hosts.push_back("obs." + settings_.api_domain);
  std::optional<object_storage::BucketListing> listing;
  std::string failure;
  for (const auto& host : listing_hosts) {
    try {
      auto answer = obs_get(host, "/", "/");
      if (answer.status >= 200 && answer.status < 300) {
        listing = object_storage::decode_bucket_listing(answer.body, object_storage::ListingShape::without_owner);
        if (listing) break;
        failure = "Huawei OBS ListBuckets: the answer is no bucket listing";
      } else {
        net::read_xml_answer({answer.status, {}, answer.body}, "Huawei OBS ListBuckets");
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!listing) throw net::Error(net::ErrorKind::service, failure);

  CheckResult out;
  if (!listing->buckets) return out;
  object_storage::AccountTargets targets;
  for (const auto& bucket : *listing->buckets) {
    if (text::is_blank(bucket.name)) continue;
    const std::string location = object_storage::bucket_region(bucket.location, region_);
    if (!object_storage::is_host_safe_bucket_name(bucket.name) ||
        (!text::is_blank(location) && !net::is_valid_region(location))) {
      out.unjudged.push_back({1, "its name or location cannot be part of a host name", "bucket skipped"});
      continue;
    }
    auto answer = [&](const std::string& host, std::string_view target,
                      const std::string& resource) -> std::optional<object_storage::StorageAnswer> {
      try {
        return obs_get(host, target, resource);
      } catch (const std::exception& e) {
        add_unjudged(out.unjudged, bucket.name, target, e.what());
        return std::nullopt;
      }
    };
    auto lifecycle_at = [&](const std::optional<object_storage::StorageAnswer>& a) {
      if (a && object_storage::names_missing_bucket(*a))
        add_unjudged(out.unjudged, bucket.name, "lifecycle", "no such bucket");
      return object_storage::lifecycle_of(a);
    };
    // OBS signs a listing's sub-resource ("/bucket/?versions"), never its max-keys.
    auto emptiness_at = [&](const std::string& host) {
      return object_storage::judge_bucket_emptiness(kDialect, [&](object_storage::ListingKind kind) {
        std::string resource = "/" + bucket.name + "/";
        if (auto sub = object_storage::listing_subresource(kind); !sub.empty()) resource += "?" + std::string(sub);
        return obs_get(host, "/?" + object_storage::listing_query(kDialect, kind), resource);
      });
    };
    auto facts = object_storage::learn_bucket_facts(
        obs_bucket_hosts(bucket.name, location, settings_.api_domain), emptiness_at, [&](const std::string& host) {
          return lifecycle_at(answer(host, "/?lifecycle", "/" + bucket.name + "/?lifecycle"));
        });
    targets.note(bucket.name, facts);
    object_storage::add_undecided(out.unjudged, bucket.name, facts);
    if (auto found = object_storage::bucket_finding(object_storage::kObs, bucket.name, location, facts))
      out.found.push_back(std::move(*found));
  }
  targets.weigh(out);
  return out;
}

std::vector<WastedResource> HuaweiScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::huawei
