// RDS instances: stopped ones, and available ones without a connection over the look-back
// window. The cleanup deletes one instance.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kRdsStoragePricePerGb = 0.1;
constexpr std::int32_t kRdsDefaultStorageGb = 20;
constexpr double kIdleMicroRdsMonthlyCost = 15.0;
constexpr double kIdleRdsMonthlyCost = 80.0;

struct DbInstance {
  std::string id;
  std::optional<std::string> status;
  std::string instance_class;
  std::int32_t storage_gb = kRdsDefaultStorageGb;
};

std::vector<DbInstance> describe_db_instances(const Scanner& scanner) {
  std::vector<DbInstance> instances;
  scanner.rds.list_all("DescribeDBInstances", {}, kMarkerPaging, "DBInstances", "DBInstance",
                       [&](const pugi::xml_node& item) {
                         DbInstance instance{item.child("DBInstanceIdentifier").text().as_string(),
                                             net::child_text(item, "DBInstanceStatus"),
                                             item.child("DBInstanceClass").text().as_string()};
                         if (auto storage = item.child("AllocatedStorage"))
                           instance.storage_gb = storage.text().as_int(kRdsDefaultStorageGb);
                         instances.push_back(std::move(instance));
                       });
  return instances;
}

}  // namespace

void terminate_rds_instance(const Scanner& scanner, const std::string& db_instance_identifier) {
  // Destructive: sent once, never retried here; the identifier goes out exactly as given.
  scanner.rds.call("DeleteDBInstance",
                   {{"DBInstanceIdentifier", db_instance_identifier}, {"SkipFinalSnapshot", "true"}});
}

std::vector<WastedResource> scan_stopped_rds_instances(const Scanner& scanner) {
  std::vector<WastedResource> out;
  for (const auto& db : describe_db_instances(scanner)) {
    if (db.status != "stopped") continue;
    out.push_back({db.id, "AWS", scanner.region, std::string(kRdsInstance.resource_type),
                   "Stopped Instance (" + std::to_string(db.storage_gb) + " GB)", db.storage_gb * kRdsStoragePricePerGb,
                   "DELETE"});
  }
  return out;
}

CheckResult scan_idle_rds(const Scanner& scanner) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  scanner.window_start(days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& db : describe_db_instances(scanner)) {
    if (db.status != "available") continue;
    auto connections = scanner.read_metric({"AWS/RDS", "DatabaseConnections", {{"DBInstanceIdentifier", db.id}}, days},
                                           Statistic::maximum, out.unjudged);
    if (!connections || *connections != 0.0) continue;  // an unknown figure never makes a database idle
    double cost = db.instance_class.find("micro") != std::string::npos ? kIdleMicroRdsMonthlyCost : kIdleRdsMonthlyCost;
    out.found.push_back({db.id, "AWS", scanner.region, std::string(kRdsInstance.resource_type),
                         "Zero Connections (" + std::to_string(days) + " days), Class: " + db.instance_class, cost,
                         "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
