// The six checks of the Tencent Cloud scanner.
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tencent/tencent_check_table.h"
#include "core/providers/tencent/tencent_scanner.h"
#include "core/text/utf8.h"

namespace veydrin::tencent {
namespace {

constexpr auto kDialect = object_storage::ListingDialect::s3_xml;

using signed_api::at;
using signed_api::names_something;
using signed_api::text_at;

WastedResource finding(std::string id, const std::string& region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Tencent", region, type, std::move(details), cost, action};
}

// A resource paid for a term: what its finding adds to the details and its advice. Deleting it
// saves nothing until the term ends.
struct Term {
  bool prepaid;
  std::string note;
  const char* action() const { return prepaid ? "REVIEW" : "DELETE"; }
};
Term term_of(const json::Value& item, std::string_view charge_member, std::string_view prepaid_value,
             std::string_view end_member) {
  const bool prepaid = text_at(item, {charge_member}) == prepaid_value;
  return {prepaid, prepaid ? signed_api::prepaid_term(text_at(item, {end_member})) : std::string()};
}

std::int64_t integer(const json::Value& item, std::string_view name) {
  return signed_api::integer_at(item, {name}).value_or(0);
}

// Whether the balancer's AttributeFlags list names `flag`.
bool has_flag(const json::Value& lb, std::string_view flag) {
  for (const auto& item : signed_api::list_at(lb, {"AttributeFlags"}))
    if (item.is_string() && item.get_ref<const std::string&>() == flag) return true;
  return false;
}

json::Value filter(const char* name, const char* value) {
  return json::Value{{"Filters", json::Value::array({json::Value{{"Name", name}, {"Values", {value}}}})}};
}

}  // namespace

std::size_t count_tencent_backend_targets(const json::Value& value) {
  std::size_t total = 0;
  if (value.is_array()) {
    for (const auto& element : value) total += count_tencent_backend_targets(element);
  } else if (value.is_object()) {
    for (std::string_view name : {"Targets", "TargetSet", "BackendSet", "RealServerSet", "FunctionTargets"})
      if (const auto& list = at(value, {name}); list.is_array()) total += list.size();
    for (std::string_view name : {"Listeners", "ListenerSet", "Rules", "RuleSet", "LocationSet", "Locations"})
      if (const auto& list = at(value, {name}); list.is_array()) total += count_tencent_backend_targets(list);
  }
  return total;
}

std::vector<std::string> tencent_target_groups(const json::Value& value) {
  std::vector<std::string> groups;
  auto add = [&](const json::Value& group) {
    if (auto id = text_at(group, {"TargetGroupId"}); !id.empty()) groups.push_back(id);
  };
  if (value.is_array()) {
    for (const auto& element : value)
      for (auto& id : tencent_target_groups(element)) groups.push_back(std::move(id));
  } else if (value.is_object()) {
    add(at(value, {"TargetGroup"}));
    for (const auto& group : signed_api::list_at(value, {"TargetGroupList"})) add(group);
    for (std::string_view name : {"Listeners", "ListenerSet", "Rules", "RuleSet"})
      if (const auto& list = at(value, {name}); list.is_array())
        for (auto& id : tencent_target_groups(list)) groups.push_back(std::move(id));
  }
  return groups;
}

CheckResult TencentScanner::scan_cvm() const {
  CheckResult out;
  for_each_page(
      "cvm", "DescribeInstances", "2017-03-12", filter("instance-state", "STOPPED"), "InstanceSet",
      [&](const json::Value& items) {
        for (const auto& vm : items) {
          // Stopped by its user and at rest: an expired or protectively isolated one is not settled,
          // one with an operation under way is passing, and one protected from termination is kept.
          if (text_at(vm, {"InstanceState"}) != "STOPPED" || text_at(vm, {"RestrictState"}, "NORMAL") != "NORMAL" ||
              text_at(vm, {"LatestOperationState"}) == "OPERATING" || names_something(vm, {"DisableApiTermination"}))
            continue;
          std::int64_t cpu = integer(vm, "CPU"), memory = integer(vm, "Memory");
          const Term term = term_of(vm, "InstanceChargeType", "PREPAID", "ExpiredTime");
          out.found.push_back(finding(text_at(vm, {"InstanceId"}), region_, "CVM Instance",
                                      "Stopped: " + text_at(vm, {"InstanceName"}) + " (" + std::to_string(cpu) + "C/" +
                                          std::to_string(memory) + "G)" + term.note,
                                      static_cast<double>(cpu) * 30.0, term.action()));
        }
      });
  return out;
}

CheckResult TencentScanner::scan_cbs() const {
  CheckResult out;
  for_each_page("cbs", "DescribeDisks", "2017-03-12", filter("disk-state", "UNATTACHED"), "DiskSet",
                [&](const json::Value& items) {
                  for (const auto& disk : items) {
                    // Unattached and naming no instance, not rolling back or migrating.
                    if (text_at(disk, {"DiskState"}) != "UNATTACHED" || names_something(disk, {"Attached"}) ||
                        names_something(disk, {"InstanceId"}) || names_something(disk, {"InstanceIdList"}) ||
                        names_something(disk, {"Rollbacking"}) || names_something(disk, {"Migrating"}))
                      continue;
                    std::int64_t size = integer(disk, "DiskSize");
                    const Term term = term_of(disk, "DiskChargeType", "PREPAID", "DeadlineTime");
                    out.found.push_back(finding(text_at(disk, {"DiskId"}), region_, "CBS Disk",
                                                "Unattached (" + std::to_string(size) + " GB)" + term.note,
                                                static_cast<double>(size) * 0.35, term.action()));
                  }
                });
  return out;
}

CheckResult TencentScanner::scan_cdb() const {
  CheckResult out;
  // Status 5 is isolated (in the recycle bin); 4 is an isolation still in progress.
  for_each_page(
      "cdb", "DescribeDBInstances", "2017-03-20", json::Value{{"Status", {5}}}, "Items", [&](const json::Value& items) {
        for (const auto& db : items) {
          // One under a task is passing, and one protected from destruction is kept.
          if (signed_api::integer_at(db, {"Status"}) != 5 || integer(db, "TaskStatus") != 0 ||
              text_at(db, {"DestroyProtect"}) == "on")
            continue;
          // Read-only or disaster-recovery instances that replicate from it still rest on it;
          // a yearly or monthly one (PayType 0) is paid for its term.
          const bool replicated = names_something(db, {"RoGroups"}) || names_something(db, {"DrInfo"});
          const bool prepaid = signed_api::integer_at(db, {"PayType"}) == 0;
          out.found.push_back(
              finding(text_at(db, {"InstanceId"}), region_, "CDB",
                      "Isolated DB" + (prepaid ? signed_api::prepaid_term(text_at(db, {"DeadlineTime"})) : ""), 100.0,
                      replicated || prepaid ? "REVIEW" : "DELETE"));
        }
      });
  return out;
}

CheckResult TencentScanner::scan_eips() const {
  CheckResult out;
  for_each_page(
      "vpc", "DescribeAddresses", "2017-03-12", filter("address-status", "UNBIND"), "AddressSet",
      [&](const json::Value& items) {
        for (const auto& eip : items) {
          // Unbound and naming nothing it is bound to; one isolated for its payment or
          // blocked is not settled.
          if (text_at(eip, {"AddressStatus"}) != "UNBIND" || names_something(eip, {"InstanceId"}) ||
              names_something(eip, {"NetworkInterfaceId"}) || names_something(eip, {"PrivateAddressIp"}) ||
              names_something(eip, {"IsArrears"}) || names_something(eip, {"IsBlocked"}))
            continue;
          const Term term = term_of(eip, "InternetChargeType", "BANDWIDTH_PREPAID_BY_MONTH", "DeadlineDate");
          out.found.push_back(finding(text_at(eip, {"AddressId"}), region_, "EIP",
                                      "Unbound: " + text_at(eip, {"AddressIp"}) + term.note, 20.0, term.action()));
        }
      });
  return out;
}

CheckResult TencentScanner::scan_clb() const {
  CheckResult out;
  constexpr std::string_view kVersion = "2018-03-17";
  for_each_page(
      "clb", "DescribeLoadBalancers", kVersion, json::Value::object(), "LoadBalancerSet",
      [&](const json::Value& items) {
        for (const auto& lb : items) {
          std::string id = text_at(lb, {"LoadBalancerId"});
          if (id.empty()) continue;
          // 0 is still being created; only a balancer in normal running (1) is judged, and not one
          // isolated for its payment, blocked, or protected from deletion.
          if (signed_api::integer_at(lb, {"Status"}) != 1 || signed_api::integer_at(lb, {"Isolation"}) == 1 ||
              names_something(lb, {"IsBlock"}) || has_flag(lb, "DeleteProtect"))
            continue;
          // Bound backends the listing counts, or an endpoint service it is associated with, serve.
          if (integer(lb, "TargetCount") > 0 || names_something(lb, {"AssociateEndpoint"})) continue;
          std::string name = text_at(lb, {"LoadBalancerName"});
          const Term term = term_of(lb, "ChargeType", "PREPAID", "ExpireTime");
          // A classic balancer (Forward 0) names its listeners and backends through its own calls:
          // the listener call does not list them.
          if (signed_api::integer_at(lb, {"Forward"}) == 0) {
            judge_classic_clb(id, name, term.note, term.action(), out);
            continue;
          }
          json::Value answer;
          try {
            answer = post("clb", "DescribeListeners", kVersion, json::Value{{"LoadBalancerId", id}});
          } catch (const std::exception& e) {
            add_unjudged(out.unjudged, id, "listeners", e.what());
            continue;
          }
          const json::Value& response = at(answer, {"Response"});
          const json::Value* listeners = &at(response, {"Listeners"});
          if (!listeners->is_array()) listeners = &signed_api::list_at(response, {"ListenerSet"});
          if (listeners->empty()) {
            out.found.push_back(
                finding(id, region_, "CLB", "Idle (no listeners): " + name + term.note, 60.0, term.action()));
            continue;
          }
          // Backends are instances, cloud functions (FunctionTargets) or the members of target
          // groups bound to listeners and rules; any one of them serves.
          std::size_t targets = count_tencent_backend_targets(response);
          bool refused = false;
          for (const auto& listener : *listeners) {
            if (targets > 0) break;
            std::string listener_id = text_at(listener, {"ListenerId"});
            if (listener_id.empty()) continue;
            try {
              auto reply = post("clb", "DescribeTargets", kVersion,
                                json::Value{{"ListenerIds", {listener_id}}, {"LoadBalancerId", id}});
              targets += count_tencent_backend_targets(at(reply, {"Response"}));
            } catch (const std::exception& e) {
              refused = true;
              add_unjudged(out.unjudged, id, "targets of " + listener_id, e.what());
            }
          }
          for (const auto& group : tencent_target_groups(*listeners)) {
            if (targets > 0 || refused) break;
            try {
              auto reply = post(
                  "clb", "DescribeTargetGroupInstances", kVersion,
                  json::Value{
                      {"Filters", json::Value::array({json::Value{{"Name", "TargetGroupId"}, {"Values", {group}}}})}});
              const json::Value& members = at(reply, {"Response"});
              targets += static_cast<std::size_t>(std::max<std::int64_t>(
                  integer(members, "TotalCount"),
                  static_cast<std::int64_t>(signed_api::list_at(members, {"TargetGroupInstanceSet"}).size())));
            } catch (const std::exception& e) {
              refused = true;
              add_unjudged(out.unjudged, id, "target group " + group, e.what());
            }
          }
          // A refused target list leaves the count unknown: no finding rests on it.
          if (targets == 0 && !refused)
            out.found.push_back(finding(
                id, region_, "CLB",
                "Idle (" + std::to_string(listeners->size()) + " listeners, 0 backend targets): " + name + term.note,
                60.0, term.action()));
        }
      });
  return out;
}

void TencentScanner::judge_classic_clb(const std::string& id, const std::string& name, const std::string& note,
                                       const char* action, CheckResult& out) const {
  constexpr std::string_view kVersion = "2018-03-17";
  std::size_t listeners = 0, targets = 0;
  try {
    auto answer = post("clb", "DescribeClassicalLBListeners", kVersion, json::Value{{"LoadBalancerId", id}});
    const json::Value& listed = at(answer, {"Response", "Listeners"});
    if (!listed.is_array()) throw net::Error(net::ErrorKind::response, "the answer names no Listeners list");
    listeners = listed.size();
    if (listeners > 0) {
      auto reply = post("clb", "DescribeClassicalLBTargets", kVersion, json::Value{{"LoadBalancerId", id}});
      const json::Value& bound = at(reply, {"Response", "Targets"});
      if (!bound.is_array()) throw net::Error(net::ErrorKind::response, "the answer names no Targets list");
      targets = bound.size();
    }
  } catch (const std::exception& e) {
    add_unjudged(out.unjudged, id, "classic listeners and targets", e.what());
    return;
  }
  if (listeners == 0)
    out.found.push_back(finding(id, region_, "CLB", "Idle (no listeners): " + name + note, 60.0, action));
  else if (targets == 0)
    out.found.push_back(finding(id, region_, "CLB",
                                "Idle (" + std::to_string(listeners) + " listeners, 0 backend targets): " + name + note,
                                60.0, action));
}

CheckResult TencentScanner::scan_cos() const {
  // The bucket list pages by marker: IsTruncated "true" and NextMarker name the next page.
  std::vector<object_storage::ListedBucket> listed;
  net::for_each_token_page(signed_api::page_bound("Tencent", "COS ListBuckets"), [&](const std::string& marker) {
    object_storage::StorageAnswer listing =
        cos_get(settings_.cos_service_host, marker.empty() ? "/" : "/?marker=" + net::percent_encode(marker), "/");
    auto page =
        net::read_xml_answer({listing.status, {}, listing.body}, "Tencent COS ListBuckets");  // a refusal throws
    auto decoded = object_storage::decode_bucket_listing(listing.body, object_storage::ListingShape::with_owner);
    if (!decoded)
      throw net::Error(net::ErrorKind::response, "Tencent COS ListBuckets: the answer is no bucket listing");
    if (decoded->buckets) listed.insert(listed.end(), decoded->buckets->begin(), decoded->buckets->end());
    const auto root = page->document_element();
    if (net::child_text(root, "IsTruncated") != "true") return std::string();
    auto next = net::child_text(root, "NextMarker").value_or("");
    if (next.empty())
      throw net::Error(net::ErrorKind::response, "Tencent COS ListBuckets: a truncated page names no NextMarker");
    return next;
  });
  CheckResult out;
  object_storage::AccountTargets targets;
  for (const auto& bucket : listed) {
    if (text::is_blank(bucket.name)) continue;
    const std::string region = object_storage::bucket_region(bucket.location, region_);
    if (!object_storage::is_host_safe_bucket_name(bucket.name) || !net::is_valid_region(region)) {
      out.unjudged.push_back({1, "its name or region cannot be part of a host name", "bucket skipped"});
      continue;
    }
    const std::vector<std::string> hosts = {bucket.name + ".cos." + region + "." + settings_.cos_domain};
    auto answer = [&](const std::string& host,
                      std::string_view target) -> std::optional<object_storage::StorageAnswer> {
      try {
        return cos_get(host, target, "/");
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
    auto emptiness_at = [&](const std::string& host) {
      return object_storage::judge_bucket_emptiness(kDialect, [&](object_storage::ListingKind kind) {
        return cos_get(host, "/?" + object_storage::listing_query(kDialect, kind), "/");
      });
    };
    auto facts = object_storage::learn_bucket_facts(
        hosts, emptiness_at, [&](const std::string& host) { return lifecycle_at(answer(host, "/?lifecycle")); });
    targets.note(bucket.name, facts);
    object_storage::add_undecided(out.unjudged, bucket.name, facts);
    if (auto found = object_storage::bucket_finding(object_storage::kCos, bucket.name, region, facts))
      out.found.push_back(std::move(*found));
  }
  targets.weigh(out);
  return out;
}

std::vector<WastedResource> TencentScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::tencent
