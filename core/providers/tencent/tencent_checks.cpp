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

WastedResource finding(std::string id, const std::string& region, const char* type, std::string details, double cost) {
  return {std::move(id), "Tencent", region, type, std::move(details), cost, "DELETE"};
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

std::vector<WastedResource> TencentScanner::scan_cvm() const {
  std::vector<WastedResource> out;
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
          out.push_back(finding(text_at(vm, {"InstanceId"}), region_, "CVM Instance",
                                "Stopped: " + text_at(vm, {"InstanceName"}) + " (" + std::to_string(cpu) + "C/" +
                                    std::to_string(memory) + "G)",
                                static_cast<double>(cpu) * 30.0));
        }
      });
  return out;
}

std::vector<WastedResource> TencentScanner::scan_cbs() const {
  std::vector<WastedResource> out;
  for_each_page(
      "cbs", "DescribeDisks", "2017-03-12", filter("disk-state", "UNATTACHED"), "DiskSet",
      [&](const json::Value& items) {
        for (const auto& disk : items) {
          // Unattached and naming no instance, not rolling back or migrating.
          if (text_at(disk, {"DiskState"}) != "UNATTACHED" || names_something(disk, {"Attached"}) ||
              names_something(disk, {"InstanceId"}) || names_something(disk, {"InstanceIdList"}) ||
              names_something(disk, {"Rollbacking"}) || names_something(disk, {"Migrating"}))
            continue;
          std::int64_t size = integer(disk, "DiskSize");
          out.push_back(finding(text_at(disk, {"DiskId"}), region_, "CBS Disk",
                                "Unattached (" + std::to_string(size) + " GB)", static_cast<double>(size) * 0.35));
        }
      });
  return out;
}

std::vector<WastedResource> TencentScanner::scan_cdb() const {
  std::vector<WastedResource> out;
  // Status 5 is isolated (in the recycle bin); 4 is an isolation still in progress.
  for_each_page("cdb", "DescribeDBInstances", "2017-03-20", json::Value{{"Status", {5}}}, "Items",
                [&](const json::Value& items) {
                  for (const auto& db : items)
                    if (signed_api::integer_at(db, {"Status"}) == 5)
                      out.push_back(finding(text_at(db, {"InstanceId"}), region_, "CDB", "Isolated DB", 100.0));
                });
  return out;
}

std::vector<WastedResource> TencentScanner::scan_eips() const {
  std::vector<WastedResource> out;
  for_each_page("vpc", "DescribeAddresses", "2017-03-12", filter("address-status", "UNBIND"), "AddressSet",
                [&](const json::Value& items) {
                  for (const auto& eip : items) {
                    // Unbound and naming nothing it is bound to; one isolated for its payment or
                    // blocked is not settled.
                    if (text_at(eip, {"AddressStatus"}) != "UNBIND" || names_something(eip, {"InstanceId"}) ||
                        names_something(eip, {"NetworkInterfaceId"}) || names_something(eip, {"PrivateAddressIp"}) ||
                        names_something(eip, {"IsArrears"}) || names_something(eip, {"IsBlocked"}))
                      continue;
                    out.push_back(finding(text_at(eip, {"AddressId"}), region_, "EIP",
                                          "Unbound: " + text_at(eip, {"AddressIp"}), 20.0));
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
          std::string name = text_at(lb, {"LoadBalancerName"});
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
            out.found.push_back(finding(id, region_, "CLB", "Idle (no listeners): " + name, 60.0));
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
                "Idle (" + std::to_string(listeners->size()) + " listeners, 0 backend targets): " + name, 60.0));
        }
      });
  return out;
}

CheckResult TencentScanner::scan_cos() const {
  object_storage::StorageAnswer listing = cos_get(settings_.cos_service_host, "/", "/");
  if (listing.status < 200 || listing.status >= 300)
    net::read_xml_answer({listing.status, {}, listing.body}, "Tencent COS ListBuckets");  // throws the refusal
  auto decoded = object_storage::decode_bucket_listing(listing.body, object_storage::ListingShape::with_owner);
  if (!decoded) throw net::Error(net::ErrorKind::response, "Tencent COS ListBuckets: the answer is no bucket listing");
  CheckResult out;
  if (!decoded->buckets) return out;
  object_storage::AccountTargets targets;
  for (const auto& bucket : *decoded->buckets) {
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
