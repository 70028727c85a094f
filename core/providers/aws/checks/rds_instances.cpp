// RDS instances: stopped ones, for review (RDS starts a stopped instance again on its own), and
// available ones older than the look-back window without a connection over it, neither tied to
// other databases by replication or a cluster; one with deletion protection, or of a class an
// active reservation pays for, is for review. The cleanup reads the instance again and deletes it
// only on the same advice.
#include <algorithm>

#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kRdsStoragePricePerGb = 0.1;
constexpr std::int32_t kRdsDefaultStorageGb = 20;
constexpr double kIdleMicroRdsMonthlyCost = 15.0;
constexpr double kIdleRdsMonthlyCost = 80.0;

// The members that tie an instance to other databases: deleting it would promote or break its
// replicas, cut a replica from its source, or take an instance out of its cluster.
bool is_replicating(const pugi::xml_node& item) {
  for (const char* member :
       {"ReadReplicaSourceDBInstanceIdentifier", "ReadReplicaSourceDBClusterIdentifier", "DBClusterIdentifier"})
    if (!std::string_view(item.child(member).text().as_string()).empty()) return true;
  return item.child("ReadReplicaDBInstanceIdentifiers").child("ReadReplicaDBInstanceIdentifier") ||
         item.child("ReadReplicaDBClusterIdentifiers").child("ReadReplicaDBClusterIdentifier");
}

std::string text_of(const pugi::xml_node& item, const char* member) { return item.child(member).text().as_string(); }

// "The database can't be deleted when deletion protection is enabled": nullopt when the answer
// does not say.
std::optional<bool> deletion_protected(const pugi::xml_node& item) {
  auto value = net::child_text(item, "DeletionProtection");
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

// The family of a DB instance class: "db.m5" of "db.m5.large". A reservation of one size pays
// in part for the other sizes of its family.
std::string_view class_family(std::string_view instance_class) {
  return instance_class.substr(0, std::min(instance_class.rfind('.'), instance_class.size()));
}

// The active reservation that pays for the instance's class and engine, empty when none does,
// nullopt when the reservations cannot be read. A reserved instance is billed for its whole term
// whether an instance runs or not: deleting the instance saves nothing until the term ends.
std::optional<std::string> reservation_paying_for(const Scanner& scanner, const pugi::xml_node& item,
                                                  std::vector<Unjudged>& unjudged) {
  const std::string family(class_family(text_of(item, "DBInstanceClass")));
  const std::string engine = text_of(item, "Engine");
  std::string paying;
  try {
    scanner.rds.list_all("DescribeReservedDBInstances", {}, kMarkerPaging, "ReservedDBInstances", "ReservedDBInstance",
                         [&](const pugi::xml_node& reserved) {
                           // "postgresql" reserves the engine "postgres", "oracle-se2(li)" "oracle-se2".
                           if (!paying.empty() || text_of(reserved, "State") != "active" ||
                               class_family(text_of(reserved, "DBInstanceClass")) != family ||
                               !text_of(reserved, "ProductDescription").starts_with(engine))
                             return;
                           paying = text_of(reserved, "ReservedDBInstanceId");
                           if (paying.empty()) paying = text_of(reserved, "DBInstanceClass");
                         });
  } catch (const net::Error& e) {
    add_unjudged(unjudged, text_of(item, "DBInstanceIdentifier"), "DescribeReservedDBInstances", e.what());
    return std::nullopt;
  }
  return paying;
}

}  // namespace

Verdict judge_stopped_db(const Scanner& scanner, const pugi::xml_node& item, std::vector<Unjudged>& unjudged) {
  const std::string id = text_of(item, "DBInstanceIdentifier");
  auto status = given_or_unjudged(text_of(item, "DBInstanceStatus"), unjudged, id, "DBInstanceStatus");
  if (!status) return {};
  if (*status != "stopped") return Verdict::none("not stopped: its status is " + *status);
  if (is_replicating(item)) return Verdict::none("in use: tied to other databases by replication or a cluster");
  std::int32_t storage = kRdsDefaultStorageGb;
  if (auto allocated = item.child("AllocatedStorage")) storage = allocated.text().as_int(kRdsDefaultStorageGb);
  // "The time when a stopped DB instance is restarted automatically": stopping pauses an instance
  // for a while, it does not settle it.
  std::string restart = text_of(item, "AutomaticRestartTime");
  return Verdict::advise(
      {id, "AWS", scanner.region, std::string(kRdsInstance.resource_type),
       "Stopped Instance (" + std::to_string(storage) + " GB)", storage * kRdsStoragePricePerGb, "REVIEW"},
      "for review: RDS starts a stopped instance again on its own" +
          (restart.empty() ? std::string() : " (at " + restart + ")"));
}

Verdict judge_idle_db(const Scanner& scanner, const pugi::xml_node& item, std::vector<Unjudged>& unjudged) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  const std::string id = text_of(item, "DBInstanceIdentifier");
  auto status = given_or_unjudged(text_of(item, "DBInstanceStatus"), unjudged, id, "DBInstanceStatus");
  if (!status) return {};
  if (*status != "available") return Verdict::none("not available: its status is " + *status);
  if (is_replicating(item)) return Verdict::none("in use: tied to other databases by replication or a cluster");
  auto recent = is_after(item, "InstanceCreateTime", scanner.window_start(days));
  if (!recent) {
    add_unjudged(unjudged, id, "InstanceCreateTime", "not given");
    return {};
  }
  if (*recent) return Verdict::none("created within the last " + std::to_string(days) + " day(s)");
  const auto protection = deletion_protected(item);
  if (!protection) {
    add_unjudged(unjudged, id, "DeletionProtection", "not given");
    return {};
  }
  auto connections = scanner.read_metric({"AWS/RDS", "DatabaseConnections", {{"DBInstanceIdentifier", id}}, days},
                                         Statistic::maximum, unjudged);
  if (!connections) return {};  // an unknown figure never makes a database idle
  if (*connections != 0.0)
    return Verdict::none("in use: up to " + std::to_string(static_cast<long long>(*connections)) +
                         " connection(s) in " + std::to_string(days) + " day(s)");
  const std::string instance_class = text_of(item, "DBInstanceClass");
  WastedResource finding{
      id,
      "AWS",
      scanner.region,
      std::string(kRdsInstance.resource_type),
      "Zero Connections (" + std::to_string(days) + " days), Class: " + instance_class,
      instance_class.find("micro") != std::string::npos ? kIdleMicroRdsMonthlyCost : kIdleRdsMonthlyCost,
      "DELETE"};
  if (*protection) {
    finding.action_type = "REVIEW";
    return Verdict::advise(std::move(finding), "protected: deletion protection is enabled");
  }
  const auto reservation = reservation_paying_for(scanner, item, unjudged);
  if (!reservation) return {};
  if (!reservation->empty()) {
    finding.action_type = "REVIEW";
    return Verdict::advise(std::move(finding), "for review: the reserved DB instance " + *reservation +
                                                   " is billed for its term either way");
  }
  return Verdict::advise(std::move(finding));
}

void terminate_rds_instance(const Scanner& scanner, const std::string& db_instance_identifier) {
  // Destructive: sent once, never retried here; the identifier goes out exactly as given.
  scanner.rds.call("DeleteDBInstance",
                   {{"DBInstanceIdentifier", db_instance_identifier}, {"SkipFinalSnapshot", "true"}});
}

CleanupResult clean_rds_instance(const Scanner& scanner, const WastedResource& finding) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  const auto doc = describe_again(scanner.rds, "DescribeDBInstances", {{"DBInstanceIdentifier", finding.id}});
  if (!doc) return {false, std::string(kNoLongerFound)};
  pugi::xml_node item = result_child((*doc)->document_element(), "DBInstances").child("DBInstance");
  if (!item || text_of(item, "DBInstanceStatus") == "deleting") return {false, std::string(kNoLongerFound)};
  std::vector<Unjudged> unjudged;
  // The judgement of the state it is in now: a stopped instance is for review, any other is
  // judged by its connections.
  const Verdict verdict = text_of(item, "DBInstanceStatus") == "stopped" ? judge_stopped_db(scanner, item, unjudged)
                                                                         : judge_idle_db(scanner, item, unjudged);
  return clean_on_verdict(verdict, unjudged, [&] { terminate_rds_instance(scanner, finding.id); });
}

namespace {

CheckResult judge_every_db(const Scanner& scanner,
                           Verdict (*judge)(const Scanner&, const pugi::xml_node&, std::vector<Unjudged>&)) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  pugi::xml_document instances;                             // judged once the listing is read
  scanner.rds.list_all("DescribeDBInstances", {}, kMarkerPaging, "DBInstances", "DBInstance",
                       [&](const pugi::xml_node& item) { instances.append_copy(item); });
  CheckResult out;
  for (auto item : instances.children()) {
    // Neither check judges an instance in the other's state, nor one in passing.
    const std::string status = text_of(item, "DBInstanceStatus");
    if (!status.empty() && status != (judge == &judge_stopped_db ? "stopped" : "available")) continue;
    keep_finding(out, judge(scanner, item, out.unjudged));
  }
  return out;
}

}  // namespace

CheckResult scan_stopped_rds_instances(const Scanner& scanner) { return judge_every_db(scanner, &judge_stopped_db); }

CheckResult scan_idle_rds(const Scanner& scanner) { return judge_every_db(scanner, &judge_idle_db); }

}  // namespace veydrin::aws
