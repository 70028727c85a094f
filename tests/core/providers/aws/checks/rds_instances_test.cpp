#include <gtest/gtest.h>

#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

std::string db(const std::string& id, const std::string& status, const std::string& klass = "",
               const std::string& storage = "") {
  std::string xml = "<DBInstanceIdentifier>" + id + "</DBInstanceIdentifier>";
  if (!status.empty()) xml += "<DBInstanceStatus>" + status + "</DBInstanceStatus>";
  if (!klass.empty()) xml += "<DBInstanceClass>" + klass + "</DBInstanceClass>";
  if (!storage.empty()) xml += "<AllocatedStorage>" + storage + "</AllocatedStorage>";
  return xml +
         "<Engine>postgres</Engine><InstanceCreateTime>2023-01-01T00:00:00.000Z</InstanceCreateTime>"
         "<DeletionProtection>false</DeletionProtection>";
}

// Two pages joined by a Marker; the second page holds instances that must not be missed.
void script_instances(FakeAws& fake) {
  fake.on_action("rds", "DescribeDBInstances", [](const FakeAwsCall& call) {
    if (param(call, "Marker") == "<absent>")
      return FakeResponse::text(
          200, testing::rds_instances_xml(
                   {db("stopped-100", "stopped", "db.m5.large", "100"), db("stopped-default", "stopped"),
                    db("idle-micro", "available", "db.t3.micro"), db("idle-noclass", "available"),
                    db("stopping", "stopping", "", "5"), db("capital", "Stopped"), db("no-status", "")},
                   "page-2"));
    return FakeResponse::text(
        200, testing::rds_instances_xml({db("idle-capital-micro", "available", "db.t3.MICRO"),
                                         db("busy", "available", "db.r5.large"), db("unknown", "available"),
                                         db("Available", "Available"), db("stopped-p2", "stopped", "", "50")}));
  });
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    std::string id = param(call, "Dimensions.member.1.Value");
    if (id == "busy") return FakeResponse::text(200, testing::metric_statistics_xml({0.0, 1.0}));
    if (id == "unknown") return FakeAws::error(400, "Throttling", "Rate exceeded");
    return FakeResponse::text(200, testing::metric_statistics_xml({0.0}));
  });
}

TEST(ScanStoppedRdsInstances, PricesStorageOfExactlyStoppedInstancesOnEveryPage) {
  FakeAws fake;
  script_quiet_companions(fake);
  script_instances(fake);
  auto findings = scan_stopped_rds_instances(fake_scanner(fake)).found;
  std::vector<WastedResource> expected{
      // RDS starts a stopped instance again on its own: for review, never settled.
      {"stopped-100", "AWS", "us-east-1", "RDS Instance", "Stopped Instance (100 GB)", 10.0, "REVIEW"},
      {"stopped-default", "AWS", "us-east-1", "RDS Instance", "Stopped Instance (20 GB)", 2.0, "REVIEW"},
      {"stopped-p2", "AWS", "us-east-1", "RDS Instance", "Stopped Instance (50 GB)", 5.0, "REVIEW"},
  };
  EXPECT_EQ(findings, expected);
  auto listing = fake.calls("DescribeDBInstances");
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing[0].params, (net::QueryParams{{"Action", "DescribeDBInstances"}, {"Version", "2014-10-31"}}));
  EXPECT_EQ(param(listing[1], "Marker"), "page-2");
  EXPECT_TRUE(fake.calls("GetMetricStatistics").empty());
}

TEST(ScanIdleRds, ReportsAvailableInstancesWithoutConnectionsAndNeverOnUnknownFigures) {
  FakeAws fake;
  script_quiet_companions(fake);
  script_instances(fake);
  Scanner scanner = fake_scanner(fake, {2.0, 5.0, 7});
  const auto result = scan_idle_rds(scanner);
  const auto& findings = result.found;
  std::vector<WastedResource> expected{
      {"idle-micro", "AWS", "us-east-1", "RDS Instance", "Zero Connections (7 days), Class: db.t3.micro", 15.0,
       "DELETE"},
      {"idle-noclass", "AWS", "us-east-1", "RDS Instance", "Zero Connections (7 days), Class: ", 80.0, "DELETE"},
      {"idle-capital-micro", "AWS", "us-east-1", "RDS Instance", "Zero Connections (7 days), Class: db.t3.MICRO", 80.0,
       "DELETE"},
  };
  EXPECT_EQ(findings, expected);
  // An instance whose status the answer leaves out is unjudged, never skipped as settled.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "no-status DBInstanceStatus");
  EXPECT_EQ(result.unjudged[1].request, "unknown DatabaseConnections");
  auto metrics = fake.calls("GetMetricStatistics");
  ASSERT_EQ(metrics.size(), 5u);  // only the exactly "available" instances are read
  EXPECT_EQ(param(metrics[0], "Namespace"), "AWS/RDS");
  EXPECT_EQ(param(metrics[0], "MetricName"), "DatabaseConnections");
  EXPECT_EQ(param(metrics[0], "Dimensions.member.1.Name"), "DBInstanceIdentifier");
  EXPECT_EQ(param(metrics[0], "Dimensions.member.1.Value"), "idle-micro");
}

TEST(RdsChecks, AnEmptyOrMissingListIsEmptyAndAFailedListingFails) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("rds", "DescribeDBInstances",
                 "<DescribeDBInstancesResponse><DescribeDBInstancesResult/></DescribeDBInstancesResponse>");
  EXPECT_TRUE(scan_stopped_rds_instances(fake_scanner(fake)).found.empty());
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml({}));
  EXPECT_TRUE(scan_idle_rds(fake_scanner(fake)).found.empty());
  fake.on_action("rds", "DescribeDBInstances",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "AccessDenied", "no rds"); });
  EXPECT_THROW(scan_stopped_rds_instances(fake_scanner(fake)), net::Error);
  EXPECT_THROW(scan_idle_rds(fake_scanner(fake)).found, net::Error);
}

TEST(TerminateRdsInstance, SendsOneDeleteWithoutFinalSnapshotAndNeverRetries) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("rds", "DeleteDBInstance",
                 "<DeleteDBInstanceResponse><DeleteDBInstanceResult><DBInstance><DBInstanceStatus>deleting"
                 "</DBInstanceStatus></DBInstance></DeleteDBInstanceResult></DeleteDBInstanceResponse>");
  Scanner scanner = fake_scanner(fake);
  terminate_rds_instance(scanner, "  db-1 ");
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 1u);  // no look-up before, no polling after
  EXPECT_EQ(calls[0].service, "rds");
  EXPECT_EQ(calls[0].params, (net::QueryParams{{"Action", "DeleteDBInstance"},
                                               {"Version", "2014-10-31"},
                                               {"DBInstanceIdentifier", "  db-1 "},
                                               {"SkipFinalSnapshot", "true"}}));

  struct {
    FakeResponse answer;
    const char* short_text;
  } failures[] = {
      {FakeAws::error(404, "DBInstanceNotFound", "DBInstance db-1 not found."), "service error"},
      {FakeAws::error(500, "InternalFailure", "try again"), "service error"},
      {FakeResponse::text(200, "not xml"), "response error"},
  };
  for (const auto& f : failures) {
    fake.server().clear_requests();
    fake.on_action("rds", "DeleteDBInstance", [&](const FakeAwsCall&) { return f.answer; });
    try {
      terminate_rds_instance(scanner, "db-1");
      ADD_FAILURE();
    } catch (const net::Error& e) {
      EXPECT_EQ(e.short_text(), f.short_text);
    }
    EXPECT_EQ(fake.server().request_count(), 1u);
  }
}

TEST(DeleteAdvice, StoppedDatabaseIsOnlyForReviewSinceRdsStartsItAgain) {
  FakeAws fake;
  auto dbs = replicating_databases("stopped");
  for (const char* status : {"stopping", "starting", "available"})
    dbs.push_back(db_instance(std::string("db-") + status, status));
  dbs.push_back(
      db_instance("db-stopped", "stopped", "<AutomaticRestartTime>2024-03-05T10:00:00.000Z</AutomaticRestartTime>"));
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml(dbs));
  auto found = scan_stopped_rds_instances(fake_scanner(fake)).found;
  // "The time when a stopped DB instance is restarted automatically": paused, not settled.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, "db-stopped");
  EXPECT_EQ(found[0].action_type, "REVIEW");
  EXPECT_EQ(found[0].details, "Stopped Instance (20 GB)");
}

TEST(DeleteAdvice, IdleDatabaseIsAvailableUnprotectedStandsAloneAndIsMeasured) {
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_rds_idle.proof.md");
  FakeAws fake;
  auto dbs = replicating_databases("available");
  for (const char* status : {"backing-up", "modifying", "upgrading"})
    dbs.push_back(db_instance(std::string("db-") + status, status));
  dbs.push_back(db_instance("db-unused", "available"));
  dbs.push_back(db_instance("db-silent", "available"));
  dbs.push_back(db_instance("db-busy", "available"));
  dbs.push_back(db_instance("db-new", "available", "", kYesterday));
  dbs.push_back(db_instance("db-protected", "available", "<DeletionProtection>true</DeletionProtection>"));
  dbs.push_back(replaced(db_instance("db-reserved", "available"), "db.t3.micro", "db.r5.large"));
  dbs.push_back(replaced(db_instance("db-reserved-size", "available"), "db.t3.micro", "db.m5.large"));
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml(dbs));
  auto reserved = [](const std::string& id, const std::string& instance_class, const std::string& product,
                     const std::string& state) {
    return "<ReservedDBInstanceId>" + id + "</ReservedDBInstanceId><DBInstanceClass>" + instance_class +
           "</DBInstanceClass><StartTime>2023-06-01T00:00:00.000Z</StartTime><Duration>31536000</Duration>"
           "<DBInstanceCount>1</DBInstanceCount><ProductDescription>" +
           product + "</ProductDescription><OfferingType>All Upfront</OfferingType><MultiAZ>false</MultiAZ><State>" +
           state + "</State>";
  };
  // The unused one's class is reserved only by a retired term and for another engine.
  fake.on_action("rds", "DescribeReservedDBInstances",
                 rds_reserved_instances_xml({reserved("ri-r5", "db.r5.large", "postgresql", "active"),
                                             reserved("ri-m5", "db.m5.2xlarge", "postgresql", "active"),
                                             reserved("ri-old", "db.t3.micro", "postgresql", "retired"),
                                             reserved("ri-mysql", "db.t3.micro", "mysql", "active")}));
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    const std::string id = param(call, "Dimensions.member.1.Value");
    if (id == "db-silent") return datapoints_as_asked(call, {});
    return datapoints_as_asked(call, {id == "db-busy" ? 3.0 : 0.0});
  });
  auto result = scan_idle_rds(fake_scanner(fake));
  proof.judge(result,
              {"db-unused", "db-source", "db-aurora-source", "db-replica", "db-cluster-replica", "db-cluster-member",
               "db-backing-up", "db-busy", "db-new", "db-protected", "db-reserved", "db-reserved-size"});
  expect_delete_only_for(result.found, "db-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"db-silent DatabaseConnections"});
}

}  // namespace
}  // namespace veydrin::aws
