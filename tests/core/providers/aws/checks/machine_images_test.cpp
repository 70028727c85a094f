#include <gtest/gtest.h>

#include "core/net/timestamp.h"
#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

constexpr std::int64_t kCutoff = kFixedNow - 15'552'000;  // 2023-09-03T00:00:00Z

// No launch template or configuration and no image shared with another account.
void script_no_other_use(FakeAws& fake) {
  fake.on_action("ec2", "DescribeLaunchTemplateVersions", testing::ec2_launch_template_versions_xml({}));
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", testing::autoscaling_launch_configurations_xml({}));
  fake.on_action("ec2", "DescribeImageAttribute", [](const FakeAwsCall& call) {
    return FakeResponse::text(200, testing::ec2_launch_permissions_xml(param(call, "ImageId"), {}));
  });
}

std::string image(const std::string& id, const std::string& created) {
  std::string xml = "<imageId>" + id + "</imageId><imageState>available</imageState><isPublic>false</isPublic>";
  if (!created.empty()) xml += "<creationDate>" + created + "</creationDate>";
  return xml;
}

TEST(ScanOldAmis, ReportsOwnImagesOlderThan180DaysThatNoInstanceUses) {
  FakeAws fake;
  script_quiet_companions(fake);
  // Instances in any state, the one using ami-used-late on the second page.
  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(
          200, testing::ec2_instance_states_xml(
                   {{"i-1", "stopped", "ami-used"}, {"i-2", "running", "ami-used"}, {"i-3", "terminated", ""}}, "p2"));
    return FakeResponse::text(200, testing::ec2_instance_states_xml({{"i-4", "pending", "ami-used-late"}}));
  });
  fake.on_action("ec2", "DescribeImages", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(200, testing::ec2_set_xml("DescribeImages", "imagesSet",
                                                          {image("ami-at-cutoff", net::format_iso8601(kCutoff)),
                                                           image("ami-just-before", "2023-09-02T23:59:59.999999999Z"),
                                                           image("ami-used", "2020-01-01T00:00:00.000Z"),
                                                           image("ami-used-late", "2020-01-01T00:00:00.000Z"),
                                                           image("ami-offset", "2023-06-01T23:30:00.000-02:00")},
                                                          "img-2"));
    return FakeResponse::text(200, testing::ec2_set_xml("DescribeImages", "imagesSet",
                                                        {image("ami-no-date", ""), image("ami-bare-date", "2023-06-01"),
                                                         image("ami-new", "2024-02-01T00:00:00Z")}));
  });
  script_no_other_use(fake);
  auto findings = scan_old_amis(fake_scanner(fake)).found;
  std::vector<WastedResource> expected{
      {"ami-just-before", "AWS", "us-east-1", "Old AMI", "Created: 2023-09-02", 5.0, "DELETE"},
      {"ami-offset", "AWS", "us-east-1", "Old AMI", "Created: 2023-06-01", 5.0, "DELETE"},
  };
  EXPECT_EQ(findings, expected);
  auto instances = fake.calls("DescribeInstances");
  ASSERT_EQ(instances.size(), 2u);
  // No filter: every state counts, and instances a service runs for the account too.
  EXPECT_EQ(instances[0].params,
            (net::QueryParams{
                {"Action", "DescribeInstances"}, {"Version", "2016-11-15"}, {"IncludeManagedResources", "true"}}));
  auto images = fake.calls("DescribeImages");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].params,
            (net::QueryParams{{"Action", "DescribeImages"}, {"Version", "2016-11-15"}, {"Owner.1", "self"}}));
}

TEST(ScanOldAmis, WithoutInstancesEveryOldImageIsReported) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeInstances", "<DescribeInstancesResponse/>");
  fake.on_action(
      "ec2", "DescribeImages",
      testing::ec2_set_xml("DescribeImages", "imagesSet",
                           {image("ami-a", "2021-01-01T00:00:00Z"), image("ami-b", "2022-05-05T10:00:00Z")}));
  script_no_other_use(fake);
  EXPECT_EQ(scan_old_amis(fake_scanner(fake)).found.size(), 2u);
}

TEST(ScanOldAmis, AFailedInstanceListingFailsBeforeTheImagesAreAskedFor) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeInstances",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml("DescribeImages", "imagesSet", {image("ami-a", "2021-01-01T00:00:00Z")}));
  script_no_other_use(fake);
  EXPECT_THROW(scan_old_amis(fake_scanner(fake)), net::Error);
  EXPECT_TRUE(fake.calls("DescribeImages").empty());

  fake.on_action("ec2", "DescribeInstances", "<DescribeInstancesResponse/>");
  fake.on_action("ec2", "DescribeImages",
                 [](const FakeAwsCall&) { return FakeAws::error(503, "Unavailable", "down", true); });
  EXPECT_THROW(scan_old_amis(fake_scanner(fake)), net::Error);
}

TEST(DeleteAdvice, OldImageIsOneNothingLaunchesOrMayLaunch) {
  using testing::ec2_image;
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_ami_old.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({{"i-1", "stopped", "ami-instance"}}));
  script_template(fake, "<imageId>ami-template-pinned</imageId>");
  script_fleets(fake, "<imageId>ami-fleet</imageId>", "<imageId>ami-spot-fleet</imageId>");
  // A launch configuration on the second page.
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(200, testing::autoscaling_launch_configurations_xml({}, "lc-page-2"));
    return FakeResponse::text(200, launch_configuration_xml(""));
  });
  fake.on_action("autoscaling", "DescribeAutoScalingGroups",
                 "<DescribeAutoScalingGroupsResponse><DescribeAutoScalingGroupsResult><AutoScalingGroups><member>"
                 "<AutoScalingGroupName>web</AutoScalingGroupName><MixedInstancesPolicy><LaunchTemplate>"
                 "<LaunchTemplateSpecification><LaunchTemplateId>lt-0pinned</LaunchTemplateId><Version>1</Version>"
                 "</LaunchTemplateSpecification><Overrides><member><InstanceType>m6g.large</InstanceType>"
                 "<ImageId>ami-group-override</ImageId></member></Overrides></LaunchTemplate></MixedInstancesPolicy>"
                 "<MinSize>1</MinSize><MaxSize>2</MaxSize><DesiredCapacity>1</DesiredCapacity></member>"
                 "</AutoScalingGroups></DescribeAutoScalingGroupsResult></DescribeAutoScalingGroupsResponse>");
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml(
                     "DescribeImages", "imagesSet",
                     {ec2_image("ami-unused", kLongAgo), ec2_image("ami-instance", kLongAgo),
                      ec2_image("ami-template-pinned", kLongAgo), ec2_image("ami-launch-configuration", kLongAgo),
                      ec2_image("ami-group-override", kLongAgo), ec2_image("ami-fleet", kLongAgo),
                      ec2_image("ami-spot-fleet", kLongAgo), ec2_image("ami-new", kYesterday),
                      ec2_image("ami-launched-lately", kLongAgo, "available", false,
                                "<lastLaunchedTime>2024-02-20T10:00:00Z</lastLaunchedTime>"),
                      ec2_image("ami-lifecycle", kLongAgo, "available", false, kLifecyclePolicyTags),
                      ec2_image("ami-backup", kLongAgo, "available", false, kBackupTags),
                      ec2_image("ami-pending", kLongAgo, "pending"), ec2_image("ami-transient", kLongAgo, "transient"),
                      ec2_image("ami-public", kLongAgo, "available", true),
                      ec2_image("ami-protected", kLongAgo, "available", false,
                                "<deregistrationProtection>enabled-with-cooldown</deregistrationProtection>"),
                      ec2_image("ami-shared", kLongAgo)}));
  fake.on_action("ec2", "DescribeImageAttribute", [](const FakeAwsCall& call) {
    const std::string image = param(call, "ImageId");
    return FakeResponse::text(
        200, testing::ec2_launch_permissions_xml(
                 image, image == "ami-shared" ? std::vector<std::string>{"444455556666"} : std::vector<std::string>{}));
  });
  auto result = scan_old_amis(fake_scanner(fake));
  proof.judge(result, {"ami-unused", "ami-instance", "ami-template-pinned", "ami-launch-configuration",
                       "ami-group-override", "ami-fleet", "ami-spot-fleet", "ami-new", "ami-launched-lately",
                       "ami-lifecycle", "ami-pending", "ami-public", "ami-protected", "ami-shared"});
  expect_delete_only_for(result.found, "ami-unused");
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type;
  EXPECT_EQ(
      advice,
      (std::map<std::string, std::string>{
          {"ami-unused", "DELETE"}, {"ami-public", "REVIEW"}, {"ami-protected", "REVIEW"}, {"ami-shared", "REVIEW"}}));
  EXPECT_TRUE(result.unjudged.empty());
  EXPECT_EQ(param(fake.calls("DescribeInstances").at(0), "IncludeManagedResources"), "true");
  EXPECT_EQ(param(fake.calls("DescribeLaunchTemplates").at(0), "IncludeManagedResources"), "true");
  auto configurations = fake.calls("DescribeLaunchConfigurations");
  ASSERT_EQ(configurations.size(), 2u);
  EXPECT_EQ(param(configurations[0], "MaxRecords"), "100");
  EXPECT_EQ(param(configurations[1], "NextToken"), "lc-page-2");
}

TEST(DeleteAdvice, OldImagesAreForReviewWhileATemplatePicksItsImageByParameter) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({}));
  script_template(fake, "<imageId>resolve:ssm:/golden/ami-id</imageId>");
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml("DescribeImages", "imagesSet", {testing::ec2_image("ami-a", kLongAgo)}));
  auto result = scan_old_amis(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
  EXPECT_EQ(result.found[0].details,
            "Created: 2020-01-01. A launch template picks its image through a parameter: review before "
            "deregistering.");

  // Launch permissions that cannot be read leave the image unjudged.
  fake.on_action("ec2", "DescribeLaunchTemplates",
                 testing::ec2_set_xml("DescribeLaunchTemplates", "launchTemplates", {}));
  fake.on_action("ec2", "DescribeImageAttribute",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  result = scan_old_amis(fake_scanner(fake));
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"ami-a launch permissions"});
  // Without any of the launch sources, nothing proves an image unused.
  for (auto [service, action] :
       {std::pair{"autoscaling", "DescribeLaunchConfigurations"}, std::pair{"autoscaling", "DescribeAutoScalingGroups"},
        std::pair{"ec2", "DescribeFleets"}, std::pair{"ec2", "DescribeSpotFleetRequests"},
        std::pair{"ec2", "DescribeLaunchTemplates"}}) {
    FakeAws refusing;
    script_quiet_companions(refusing);
    refusing.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({}));
    refusing.on_action("ec2", "DescribeImages",
                       testing::ec2_set_xml("DescribeImages", "imagesSet", {testing::ec2_image("ami-a", kLongAgo)}));
    refusing.on_action(service, action,
                       [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
    EXPECT_THROW(scan_old_amis(fake_scanner(refusing)), net::Error) << action;
  }
}

}  // namespace
}  // namespace veydrin::aws
