// RDS database checks of the AWS scanner: stopped instances and available ones without
// connections.
#include <optional>

#include "core/providers/aws/scanner.h"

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
  scanner.rds.call_paged("DescribeDBInstances", {}, kMarkerPaging, [&](const pugi::xml_node& answer) {
    for (auto item : result_child(answer, "DBInstances").children("DBInstance")) {
      DbInstance instance{item.child("DBInstanceIdentifier").text().as_string(),
                          net::child_text(item, "DBInstanceStatus"), item.child("DBInstanceClass").text().as_string()};
      if (auto storage = item.child("AllocatedStorage"))
        instance.storage_gb = storage.text().as_int(kRdsDefaultStorageGb);
      instances.push_back(std::move(instance));
    }
  });
  return instances;
}

}  // namespace

std::vector<WastedResource> Scanner::scan_stopped_rds_instances() const {
  std::vector<WastedResource> out;
  for (const auto& db : describe_db_instances(*this)) {
    if (db.status != "stopped") continue;
    out.push_back({db.id, "AWS", region, "RDS Instance", "Stopped Instance (" + std::to_string(db.storage_gb) + " GB)",
                   db.storage_gb * kRdsStoragePricePerGb, "DELETE"});
  }
  return out;
}

CheckResult Scanner::scan_idle_rds() const {
  window_start(scan_policy.lookback_days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& db : describe_db_instances(*this)) {
    if (db.status != "available") continue;
    auto connections = read_metric("AWS/RDS", "DatabaseConnections", "DBInstanceIdentifier", db.id, out.unjudged);
    if (!connections || *connections != 0.0) continue;  // an unknown figure never makes a database idle
    double cost = db.instance_class.find("micro") != std::string::npos ? kIdleMicroRdsMonthlyCost : kIdleRdsMonthlyCost;
    out.found.push_back(
        {db.id, "AWS", region, "RDS Instance",
         "Zero Connections (" + std::to_string(scan_policy.lookback_days) + " days), Class: " + db.instance_class, cost,
         "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
