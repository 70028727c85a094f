// The six checks of the Alibaba Cloud scanner.
#include <algorithm>
#include <limits>

#include "core/json/number_format.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/alibaba/alibaba_check_table.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_family.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::alibaba {
namespace {

using signed_api::at;
using signed_api::list_at;
using signed_api::names_something;
using signed_api::text_at;

constexpr std::string_view kEcsVersion = "2014-05-26";
constexpr std::string_view kVpcVersion = "2016-04-28";
constexpr std::string_view kSlbVersion = "2014-05-15";
constexpr std::string_view kRdsVersion = "2014-08-15";
constexpr std::int64_t kSnapshotAgeSeconds = 15'552'000;
constexpr std::int64_t kRdsWindowSeconds = 604'800;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

WastedResource finding(std::string id, const std::string& region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Alibaba", region, type, std::move(details), cost, action};
}

std::size_t array_length(const json::Value& value, signed_api::Path path) { return list_at(value, path).size(); }

std::optional<std::uint64_t> xml_u64(const pugi::xml_node& node, const char* name) {
  auto text = net::child_text(node, name);
  if (!text) return std::nullopt;
  return text::parse_uint64(text::trim(*text));
}

}  // namespace

std::size_t slb_listener_count(const json::Value& value) {
  return array_length(value, {"ListenerPorts", "ListenerPort"}) +
         array_length(value, {"ListenerPortsAndProtocol", "ListenerPortAndProtocol"});
}

std::size_t slb_backend_count(const json::Value& value) {
  return array_length(value, {"BackendServers", "BackendServer"});
}

bool is_settled_stop_rds_status(std::string_view s) {
  // The instance state table names many passing states (DBInstanceClassChanging, GuardSwitching,
  // Importing, Deleting, ...): only a suspended or locked instance has settled out of service.
  return s == "stopped" || s == "locking";
}

double estimate_rds_monthly_cost(const json::Value& instance) {
  std::optional<double> storage;
  if (const auto& v = at(instance, {"DBInstanceStorage"}); v.is_string())
    storage = text::parse_double(v.get_ref<const std::string&>());
  if (!storage) storage = signed_api::number_at(instance, {"DBInstanceStorage"});
  std::string cls = text::to_lower_unicode(text_at(instance, {"DBInstanceClass"}));
  // Tested in this order, so "12xlarge" takes the factor of "2xlarge" and "16xlarge" that of
  // "xlarge": the estimate has always read classes this way.
  double factor = 1.0;
  if (cls.find("8xlarge") != std::string::npos)
    factor = 4.0;
  else if (cls.find("4xlarge") != std::string::npos)
    factor = 3.0;
  else if (cls.find("2xlarge") != std::string::npos)
    factor = 2.0;
  else if (cls.find("xlarge") != std::string::npos)
    factor = 1.5;
  return std::max(20.0, std::max(storage.value_or(20.0), 20.0) * 0.25 * factor);
}

std::optional<double> parse_rds_performance_sum(const json::Value& reply) {
  // A key with several figures (its ValueFormat, such as "recv_k&sent_k") gives them '&'-joined in
  // one Value text; a text with any part that is not a number is left out whole.
  std::optional<double> sum;
  for (const auto& key : list_at(reply, {"PerformanceKeys", "PerformanceKey"}))
    for (const auto& value : list_at(key, {"Values", "PerformanceValue"})) {
      const auto& v = at(value, {"Value"});
      if (!v.is_string()) continue;
      std::string_view text = v.get_ref<const std::string&>();
      double total = 0.0;
      bool readable = true;
      for (std::size_t start = 0; readable;) {
        auto amp = text.find('&', start);
        auto n = text::parse_double(text.substr(start, amp == std::string_view::npos ? amp : amp - start));
        if (n) total += *n;
        readable = n.has_value();
        if (amp == std::string_view::npos) break;
        start = amp + 1;
      }
      if (readable) sum = sum.value_or(0.0) + total;
    }
  return sum;
}

CheckResult AlibabaScanner::scan_disks() const {
  CheckResult out;
  for_each_page(
      settings_.ecs_host, kEcsVersion, "DescribeDisks", {{"Status", "Available"}}, {"Disks", "Disk"}, "TotalCount",
      "PageSize", [&](const json::Value& disks) {
        for (const auto& disk : disks) {
          // Only an Available disk that names no instance, attachment, mount or lock.
          if (text_at(disk, {"Status"}) != "Available" || names_something(disk, {"InstanceId"}) ||
              array_length(disk, {"Attachments", "Attachment"}) > 0 ||
              array_length(disk, {"MountInstances", "MountInstance"}) > 0 ||
              signed_api::integer_at(disk, {"MountInstanceNum"}).value_or(0) > 0 ||
              array_length(disk, {"OperationLocks", "OperationLock"}) > 0)
            continue;
          double size = signed_api::number_at(disk, {"Size"}).value_or(0.0);
          std::string category = text_at(disk, {"Category"}, "cloud_efficiency");
          double rate = category.find("ssd") != std::string::npos ? 0.14 : 0.05;
          const bool prepaid = text_at(disk, {"DiskChargeType"}) == "PrePaid";
          out.found.push_back(finding(text_at(disk, {"DiskId"}, "unknown"), region_id_, "ECS Disk",
                                      "Orphaned " + signed_api::shortest_decimal(size) + "GB (" + category + ")" +
                                          (prepaid ? signed_api::prepaid_term(text_at(disk, {"ExpiredTime"})) : ""),
                                      size * rate, prepaid ? "REVIEW" : "DELETE"));
        }
      });
  return out;
}

namespace {

// A refusal of the address listing that names a missing permission: the key needs the VPC read
// permission, which the ECS policies do not grant.
bool is_permission_refusal(const net::Error& e) {
  return e.kind() == net::ErrorKind::service &&
         (e.code().starts_with("Forbidden") || e.code().starts_with("NoPermission"));
}

}  // namespace

CheckResult AlibabaScanner::scan_eips() const {
  CheckResult out;
  try {
    for_each_page(
        settings_.vpc_host, kVpcVersion, "DescribeEipAddresses", {{"Status", "Available"}},
        {"EipAddresses", "EipAddress"}, "TotalCount", "PageSize", [&](const json::Value& eips) {
          for (const auto& eip : eips) {
            // Only an Available address that names nothing it serves, carries no lock, is not
            // protected from release, not locked for an overdue payment and not made and kept by
            // another cloud service.
            if (text_at(eip, {"Status"}) != "Available" || names_something(eip, {"InstanceId"}) ||
                names_something(eip, {"PrivateIpAddress"}) || names_something(eip, {"VpcId"}) ||
                array_length(eip, {"OperationLocks", "LockReason"}) > 0 || at(eip, {"DeletionProtection"}) == true ||
                text_at(eip, {"BusinessStatus"}, "Normal") != "Normal" ||
                signed_api::integer_at(eip, {"ServiceManaged"}).value_or(0) != 0)
              continue;
            const bool prepaid = text_at(eip, {"ChargeType"}) == "PrePaid";
            out.found.push_back(finding(text_at(eip, {"AllocationId"}, "unknown"), region_id_, "EIP",
                                        "Unattached IP: " + text_at(eip, {"IpAddress"}) +
                                            (prepaid ? signed_api::prepaid_term(text_at(eip, {"ExpiredTime"})) : ""),
                                        2.5, prepaid ? "REVIEW" : "DELETE"));
          }
        });
  } catch (const net::Error& e) {
    if (!is_permission_refusal(e)) throw;
    std::string detail = e.what();
    if (const std::string kind = std::string(e.short_text()) + ": "; detail.starts_with(kind))
      detail.erase(0, kind.size());
    throw net::Error(e.kind(),
                     detail +
                         " (the key needs the VPC read permission vpc:DescribeEipAddresses, as in the "
                         "AliyunVPCReadOnlyAccess policy)",
                     e.status(), e.code());
  }
  return out;
}

CheckResult AlibabaScanner::scan_snapshots() const {
  CheckResult out;
  std::optional<std::int64_t> limit;
  for_each_page(settings_.ecs_host, kEcsVersion, "DescribeSnapshots", {{"Status", "accomplished"}},
                {"Snapshots", "Snapshot"}, "TotalCount", "PageSize", [&](const json::Value& snapshots) {
                  if (!limit) limit = settings_.seams.now() - kSnapshotAgeSeconds;
                  for (const auto& snapshot : snapshots) {
                    auto created = net::parse_rfc3339(text_at(snapshot, {"CreationTime"}));
                    if (!created || *created >= *limit) continue;
                    const std::string id = text_at(snapshot, {"SnapshotId"}, "unknown");
                    const std::string status = text_at(snapshot, {"Status"});
                    const std::string usage = text_at(snapshot, {"Usage"});
                    if (status.empty() || usage.empty()) {
                      add_unjudged(out.unjudged, id, "status and usage", "the listing names no Status or Usage");
                      continue;
                    }
                    // A snapshot still being made or that failed is not judged; one that backs a
                    // custom image stays while the image does; one that made disks still serves
                    // their re-initialisation, so it is only worth a look.
                    if (status != "accomplished" || usage == "image" || usage == "image_disk") continue;
                    if (usage != "none" && usage != "disk") {
                      add_unjudged(out.unjudged, id, "usage", "an unknown Usage: " + usage);
                      continue;
                    }
                    double size = text::parse_double(text_at(snapshot, {"SourceDiskSize"}, "0")).value_or(0.0);
                    // An automatic snapshot is made and kept by its disk's snapshot policy, and one with a
                    // retention is released by the cloud when it ends: both are kept on purpose.
                    const std::string type = text_at(snapshot, {"SnapshotType"}, "user");
                    const bool kept =
                        type == "auto" || signed_api::integer_at(snapshot, {"RetentionDays"}).value_or(0) > 0;
                    out.found.push_back(
                        finding(id, region_id_, "ECS Snapshot",
                                "Old " + type + " Snapshot (>180 days). Name: " + text_at(snapshot, {"SnapshotName"}),
                                size * 0.04, usage == "none" && !kept ? "DELETE" : "REVIEW"));
                  }
                });
  return out;
}

CheckResult AlibabaScanner::scan_slb() const {
  CheckResult out;
  for_each_page(
      settings_.slb_host, kSlbVersion, "DescribeLoadBalancers", {}, {"LoadBalancers", "LoadBalancer"}, "TotalCount",
      "PageSize", [&](const json::Value& balancers) {
        for (const auto& lb : balancers) {
          std::string id = text_at(lb, {"LoadBalancerId"});
          if (id.empty()) continue;
          std::string status = text::to_lower_unicode(text_at(lb, {"LoadBalancerStatus"}, "unknown"));
          // A balancer locked for an overdue payment or a security matter is not the
          // user's to judge; one its owner protected from deletion is kept on purpose.
          if (status.find("locked") != std::string::npos || text_at(lb, {"DeleteProtection"}) == "on" ||
              text_at(lb, {"BusinessStatus"}, "Normal") != "Normal")
            continue;
          std::size_t listeners = slb_listener_count(lb), backends = slb_backend_count(lb);
          bool counts_known = true;
          if (listeners == 0 || backends == 0) {
            try {
              auto detail =
                  request(settings_.slb_host, kSlbVersion, "DescribeLoadBalancerAttribute", {{"LoadBalancerId", id}});
              listeners = std::max(listeners, slb_listener_count(detail));
              backends = std::max(backends, slb_backend_count(detail));
            } catch (const std::exception& e) {
              // Counts of a refused detail are unknown, not zero: only the status can still tell.
              counts_known = false;
              add_unjudged(out.unjudged, id, "listeners and backends", e.what());
            }
          }
          // The attribute names only the default server group; VServer and primary/secondary
          // groups serve too.
          if (counts_known && listeners > 0 && backends == 0) {
            if (auto grouped = server_group_backends(id, out.unjudged))
              backends += *grouped;
            else
              counts_known = false;
          }
          bool stopped = status.find("inactive") != std::string::npos || status.find("stopped") != std::string::npos;
          if (!stopped && !(counts_known && (listeners == 0 || backends == 0))) continue;
          // Only a balancer its service names as unmanaged is the user's own; one made for
          // another service, held read-only in the console or paid for a term is worth a look.
          const bool managed =
              text_at(lb, {"ServiceManagedMode"}) != "Unmanaged" || names_something(lb, {"ServiceManagedReason"});
          const bool read_only = text_at(lb, {"ModificationProtectionStatus"}) == "ConsoleProtection";
          const bool prepaid = text_at(lb, {"PayType"}) == "PrePay";
          out.found.push_back(finding(id, region_id_, "SLB",
                                      "Idle Load Balancer: " + text_at(lb, {"LoadBalancerName"}) +
                                          " (status=" + status + ", listeners=" + std::to_string(listeners) +
                                          ", backends=" + std::to_string(backends) + ")" +
                                          (prepaid ? signed_api::prepaid_term("") : ""),
                                      15.0, managed || read_only || prepaid ? "REVIEW" : "DELETE"));
        }
      });
  return out;
}

std::optional<std::size_t> AlibabaScanner::server_group_backends(const std::string& load_balancer_id,
                                                                 std::vector<Unjudged>& unjudged) const {
  std::size_t total = 0;
  try {
    // ServerCount in the group listing is off unless enabled by a ticket: each group's attribute
    // lists its backend servers.
    auto vserver =
        request(settings_.slb_host, kSlbVersion, "DescribeVServerGroups", {{"LoadBalancerId", load_balancer_id}});
    for (const auto& group : list_at(vserver, {"VServerGroups", "VServerGroup"})) {
      const std::string group_id = text_at(group, {"VServerGroupId"});
      if (group_id.empty()) throw net::Error(net::ErrorKind::response, "a VServer group without VServerGroupId");
      auto attribute =
          request(settings_.slb_host, kSlbVersion, "DescribeVServerGroupAttribute", {{"VServerGroupId", group_id}});
      total += array_length(attribute, {"BackendServers", "BackendServer"});
    }
    // A primary/secondary group is made with its two servers and cannot be changed; its listing
    // names no count.
    auto primary_secondary = request(settings_.slb_host, kSlbVersion, "DescribeMasterSlaveServerGroups",
                                     {{"LoadBalancerId", load_balancer_id}});
    total += 2 * list_at(primary_secondary, {"MasterSlaveServerGroups", "MasterSlaveServerGroup"}).size();
  } catch (const std::exception& e) {
    add_unjudged(unjudged, load_balancer_id, "server groups", e.what());
    return std::nullopt;
  }
  return total;
}

std::optional<double> AlibabaScanner::fetch_rds_idle_signal(const std::string& instance_id) const {
  const std::int64_t now = settings_.seams.now();
  const std::string start = net::sign::utc_minutes(now - kRdsWindowSeconds), end = net::sign::utc_minutes(now);
  std::optional<net::Error> refused;
  bool answered = false;
  for (std::string_view key : {"MySQL_NetworkTraffic", "SQLServer_TotalTPS", "pg_stat_database_tup_fetched"}) {
    json::Value reply;
    try {
      reply =
          request(settings_.rds_host, kRdsVersion, "DescribeDBInstancePerformance",
                  {{"DBInstanceId", instance_id}, {"Key", std::string(key)}, {"StartTime", start}, {"EndTime", end}});
    } catch (const net::Error& e) {
      // A key of another engine is refused; the next key may be this instance's.
      if (e.kind() != net::ErrorKind::service) throw;
      refused = e;
      continue;
    }
    answered = true;
    if (auto sum = parse_rds_performance_sum(reply)) return sum;
  }
  if (!answered && refused) throw *refused;
  return std::nullopt;
}

CheckResult AlibabaScanner::scan_rds() const {
  CheckResult out;
  for_each_page(
      settings_.rds_host, kRdsVersion, "DescribeDBInstances", {}, {"Items", "DBInstance"}, "TotalRecordCount",
      "PageRecordCount", [&](const json::Value& instances) {
        for (const auto& db : instances) {
          std::string id = text_at(db, {"DBInstanceId"});
          if (id.empty()) continue;
          std::string description = text_at(db, {"DBInstanceDescription"}, "Unnamed");
          std::string status = text::to_lower_unicode(text_at(db, {"DBInstanceStatus"}, "unknown"));
          std::string lock = text::to_lower_unicode(text_at(db, {"LockMode"}, "none"));
          double cost = estimate_rds_monthly_cost(db);
          if (status == "running") {
            std::optional<double> signal;
            try {
              signal = fetch_rds_idle_signal(id);
            } catch (const std::exception& e) {
              add_unjudged(out.unjudged, id, "performance", e.what());
            }
            if (signal && *signal < 1.0) {
              out.found.push_back(finding(id, region_id_, "RDS",
                                          "Running DB with near-zero performance signal over 7d: " + description, cost,
                                          "REVIEW"));
              continue;
            }
          }
          if (lock.find("expiration") != std::string::npos)
            out.found.push_back(finding(id, region_id_, "RDS", "Locked by expiration: " + description, cost, "REVIEW"));
          else if (is_settled_stop_rds_status(status))
            out.found.push_back(finding(id, region_id_, "RDS",
                                        "Non-running DB instance: " + description + " (status=" + status + ")", cost,
                                        "REVIEW"));
        }
      });
  return out;
}

CheckResult AlibabaScanner::scan_oss_buckets() const {
  if (!net::is_valid_region(region_id_))
    throw net::Error(net::ErrorKind::construction, "Alibaba region id cannot be part of an OSS host name");
  const std::string regional = "oss-" + region_id_ + "." + settings_.oss_domain;
  const std::int64_t created_before = object_storage::look_back_start(settings_.seams.now(), settings_.lookback_days);
  struct Listed {
    std::string name, location;
    std::optional<std::string> creation_date;
  };
  std::vector<Listed> buckets;
  net::for_each_token_page(signed_api::page_bound("Alibaba", "OSS ListBuckets"), [&](const std::string& marker) {
    std::string target = marker.empty() ? "/" : "/?marker=" + net::percent_encode(marker);
    auto doc = net::read_xml_answer(oss_get(regional, target, "/"), "Alibaba OSS ListBuckets");
    auto root = doc->document_element();
    for (auto bucket : root.child("Buckets").children("Bucket")) {
      auto name = net::child_text(bucket, "Name");
      auto location = net::child_text(bucket, "Location");
      if (!name || !location)
        throw net::Error(net::ErrorKind::response, "Alibaba OSS ListBuckets: a bucket lacks Name or Location");
      buckets.push_back({*name, *location, net::child_text(bucket, "CreationDate")});
    }
    if (net::child_text(root, "IsTruncated") != "true") return std::string();
    return net::child_text(root, "NextMarker").value_or("");
  });

  // OSS answers the S3 dialect: the listings, the website and the two configurations that name
  // other buckets are judged as every S3-dialect store's are. Only sub-resources are signed.
  constexpr auto kDialect = object_storage::ListingDialect::s3_xml;
  CheckResult out;
  object_storage::AccountTargets targets;
  for (const auto& [name, location, creation_date] : buckets) {
    if (!object_storage::is_host_safe_bucket_name(name) || !net::is_valid_region(location)) {
      out.unjudged.push_back({1, "its name or location cannot be part of a host name", "bucket skipped"});
      continue;
    }
    const std::string host = name + "." + location + "." + settings_.oss_domain;
    auto ask = [&](object_storage::ListingKind kind) {
      const std::string_view sub = object_storage::listing_subresource(kind);
      net::Response answer = oss_get(host, "/?" + object_storage::listing_query(kDialect, kind, true),
                                     "/" + name + "/" + (sub.empty() ? "" : "?" + std::string(sub)));
      return object_storage::StorageAnswer{static_cast<std::uint16_t>(answer.status), std::move(answer.body)};
    };
    const auto age = object_storage::bucket_age(creation_date, created_before);
    if (age != object_storage::BucketAge::settled) {
      // Not judged, but it may still name an older bucket.
      if (age == object_storage::BucketAge::unknown) object_storage::add_unknown_age(out.unjudged, name);
      targets.note(name, object_storage::read_named_targets(kDialect, ask));
      continue;
    }
    const auto verdict = object_storage::judge_bucket_emptiness(kDialect, ask);
    targets.note(name, verdict.targets);
    object_storage::add_undecided_emptiness(out.unjudged, name, verdict);

    std::optional<std::uint64_t> count, size, uploads;
    bool holds_more = false;  // delete markers, parts or live channels the statistics count
    try {
      net::Response stat = oss_get(host, "/?stat", "/" + name + "/?stat");
      if (stat.ok()) {
        auto doc = net::read_xml_answer(stat, "Alibaba OSS GetBucketStat");
        const auto root = doc->document_element();
        count = xml_u64(root, "ObjectCount");
        size = xml_u64(root, "Storage");
        uploads = xml_u64(root, "MultipartUploadCount");
        for (const char* member : {"DeleteMarkerCount", "MultipartPartCount", "LiveChannelCount"})
          if (net::child_text(root, member) && xml_u64(root, member) != std::uint64_t{0}) holds_more = true;
      }
      if (!count || !size || !uploads) throw net::Error(net::ErrorKind::response, "no readable statistics");
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, name, "statistics", e.what());
      continue;
    }
    // Empty only when the listings show nothing and the statistics count nothing either: they lag
    // behind the listings, and they count live channels, which no listing here shows.
    if (verdict.emptiness == object_storage::Emptiness::empty && *count == 0 && *size == 0 && *uploads == 0 &&
        !holds_more) {
      out.found.push_back(finding(name, location, "OSS Bucket", "Empty Bucket (0 Objects).", 0.0));
      continue;
    }
    const double gb = static_cast<double>(*size) / kGiB;
    if (gb <= 1.0) continue;
    try {
      net::Response lifecycle = oss_get(host, "/?lifecycle", "/" + name + "/?lifecycle");
      if (object_storage::lifecycle_missing(static_cast<std::uint16_t>(lifecycle.status), lifecycle.body))
        out.found.push_back(finding(
            name, location, "OSS Bucket",
            "Bucket (" + json::format_fixed(gb, 1) + " GB) has NO Lifecycle Policy. Suggest auto-archiving cold data.",
            gb * 0.1, "ARCHIVE"));
      else if (object_storage::names_missing_bucket({static_cast<std::uint16_t>(lifecycle.status), lifecycle.body}))
        add_unjudged(out.unjudged, name, "lifecycle", "no such bucket");
      else  // a refusal or an error document says nothing of the rules: it throws
        net::read_xml_answer(lifecycle, "Alibaba OSS GetBucketLifecycle");
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, name, "lifecycle", e.what());
    }
  }
  targets.weigh(out);
  return out;
}

std::vector<WastedResource> AlibabaScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::alibaba
