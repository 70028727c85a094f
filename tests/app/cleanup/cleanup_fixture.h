#pragma once
// The `confirm_cleanup` command through the real dispatcher on a real store file, with every
// AWS service pointed at one fake endpoint and a private environment overlay.
#include <string>
#include <vector>

#include "app/cleanup/confirm_cleanup.h"
#include "core/json/codec.h"
#include "tests/app/store_commands/command_fixture.h"
#include "tests/support/fake_aws.h"

namespace veydrin::cleanup::testing {

class CleanupTest : public store_commands::testing::CommandTest {
 protected:
  void SetUp() override {
    create_store();
    std::filesystem::create_directories(dir / "home");
    environment.set("HOME", (dir / "home").string());
    CleanupEndpoints endpoints{&environment};
    for (const char* prefix : {"ec2", "elasticloadbalancing", "rds", "monitoring", "autoscaling"})
      endpoints.endpoints.set("aws", prefix, aws.base_url());
    install_cleanup_endpoints(std::move(endpoints));
  }
  void TearDown() override { install_cleanup_endpoints({}); }

  // The default chain finds the fake's keys in the environment.
  void use_environment_keys() {
    environment.set("AWS_ACCESS_KEY_ID", veydrin::testing::kFakeAwsAccessKey);
    environment.set("AWS_SECRET_ACCESS_KEY", veydrin::testing::kFakeAwsSecretKey);
  }

  static WastedResource finding(std::string provider, std::string type, std::string id, double cost = 1.0,
                                std::string region = "eu-west-1") {
    return {std::move(id), std::move(provider), std::move(region), std::move(type), "details", cost, "DELETE"};
  }
  Answer cleanup(const std::vector<WastedResource>& findings, bool demo = false) {
    return call("confirm_cleanup",
                R"({"resources":)" + json::to_json(findings) + R"(,"demoMode":)" + (demo ? "true" : "false") + "}");
  }
  // The region and key id of a call's credential scope.
  static std::string scope(const veydrin::testing::FakeAwsCall& call) {
    std::string authorization = call.request.header("Authorization").value_or("");
    auto start = authorization.find("Credential=") + 11;
    auto parts = authorization.substr(start, authorization.find(',') - start);  // key/date/region/service/...
    auto key_end = parts.find('/');
    auto region_start = parts.find('/', key_end + 1) + 1;
    return parts.substr(0, key_end) + " " + parts.substr(region_start, parts.find('/', region_start) - region_start);
  }
  // Every read an AWS cleanup makes again before it acts, answered as the scan found it: the
  // resource asked for by its id, old, unattached and quiet, and nothing that names it.
  void answer_rereads_as_unused() {
    using veydrin::testing::FakeAwsCall;
    using veydrin::testing::FakeResponse;
    const std::string old = "2020-01-01T00:00:00.000Z";
    auto answer = [](const std::string& action, const std::string& set, const std::string& item) {
      return FakeResponse::text(200, "<" + action + "Response><" + set + ">" +
                                         (item.empty() ? "" : "<item>" + item + "</item>") + "</" + set + "></" +
                                         action + "Response>");
    };
    aws.on_action("ec2", "DescribeVolumes", [=](const FakeAwsCall& call) {
      return answer("DescribeVolumes", "volumeSet",
                    "<volumeId>" + param(call, "VolumeId.1") +
                        "</volumeId><size>8</size><status>available</status>"
                        "<createTime>" +
                        old + "</createTime><attachmentSet/><volumeType>gp3</volumeType>");
    });
    aws.on_action("ec2", "DescribeSnapshots", [=](const FakeAwsCall& call) {
      return answer("DescribeSnapshots", "snapshotSet",
                    "<snapshotId>" + param(call, "SnapshotId.1") +
                        "</snapshotId><status>completed</status><startTime>" + old +
                        "</startTime><volumeSize>8</volumeSize><storageTier>standard</storageTier>");
    });
    aws.on_action("ec2", "DescribeNatGateways", [=](const FakeAwsCall& call) {
      return answer("DescribeNatGateways", "natGatewaySet",
                    "<createTime>" + old + "</createTime><natGatewayId>" + param(call, "NatGatewayId.1") +
                        "</natGatewayId><state>available</state>");
    });
    aws.on_action("ec2", "DescribeImages", [=](const FakeAwsCall& call) {
      const std::string id = param(call, "ImageId.1");
      return answer("DescribeImages", "imagesSet",
                    id.empty() ? ""
                               : "<imageId>" + id + "</imageId><imageState>available</imageState><creationDate>" + old +
                                     "</creationDate><isPublic>false</isPublic>");
    });
    aws.on_action("ec2", "DescribeImageAttribute",
                  "<DescribeImageAttributeResponse><launchPermission/></DescribeImageAttributeResponse>");
    aws.on_action("ec2", "DescribeInstances",
                  "<DescribeInstancesResponse><reservationSet/></DescribeInstancesResponse>");
    for (auto [action, set] :
         {std::pair{"DescribeLaunchTemplates", "launchTemplates"}, std::pair{"DescribeFleets", "fleetSet"},
          std::pair{"DescribeSpotFleetRequests", "spotFleetRequestConfigSet"},
          std::pair{"DescribeLockedSnapshots", "snapshotSet"},
          std::pair{"DescribeFastSnapshotRestores", "fastSnapshotRestoreSet"},
          std::pair{"DescribeRouteTables", "routeTableSet"}, std::pair{"DescribeAddressesAttribute", "addressSet"}})
      aws.on_action("ec2", action, answer(action, set, "").body);
    aws.on_action("rds", "DescribeReservedDBInstances",
                  "<DescribeReservedDBInstancesResponse><DescribeReservedDBInstancesResult><ReservedDBInstances/>"
                  "</DescribeReservedDBInstancesResult></DescribeReservedDBInstancesResponse>");
    for (auto [action, list] : {std::pair{"DescribeLaunchConfigurations", "LaunchConfigurations"},
                                std::pair{"DescribeAutoScalingGroups", "AutoScalingGroups"}})
      aws.on_action("autoscaling", action,
                    std::string("<") + action + "Response><" + action + "Result><" + list + "/></" + action +
                        "Result></" + action + "Response>");
    aws.on_action("rds", "DescribeDBInstances", [=](const FakeAwsCall& call) {
      return FakeResponse::text(
          200,
          "<DescribeDBInstancesResponse><DescribeDBInstancesResult><DBInstances><DBInstance>"
          "<DBInstanceIdentifier>" +
              param(call, "DBInstanceIdentifier") +
              "</DBInstanceIdentifier><DBInstanceStatus>available</DBInstanceStatus><InstanceCreateTime>" + old +
              "</InstanceCreateTime><DeletionProtection>false</DeletionProtection></DBInstance></DBInstances>"
              "</DescribeDBInstancesResult></DescribeDBInstancesResponse>");
    });
    aws.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
      const std::string statistic = param(call, "Statistics.member.1");
      return FakeResponse::text(200, "<GetMetricStatisticsResponse><GetMetricStatisticsResult><Datapoints><member><" +
                                         statistic + ">0.0</" + statistic +
                                         "></member></Datapoints></GetMetricStatisticsResult>"
                                         "</GetMetricStatisticsResponse>");
    });
  }
  static std::string param(const veydrin::testing::FakeAwsCall& call, const std::string& name) {
    for (const auto& [k, v] : call.params)
      if (k == name) return v;
    return "";
  }
  // "Action k=v k=v" for every call that changes something, in order, the Version left out: the
  // reads a cleanup makes again before it acts are left out.
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& c : aws.calls()) {
      if (c.action.starts_with("Describe") || c.action == "GetMetricStatistics") continue;
      std::string line = c.service + " " + c.action;
      for (const auto& [k, v] : c.params)
        if (k != "Action" && k != "Version") line += " " + k + "=" + v;
      out.push_back(line);
    }
    return out;
  }

  veydrin::testing::FakeAws aws;
  env::Environment environment;
};

}  // namespace veydrin::cleanup::testing
