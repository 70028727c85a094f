#include <gtest/gtest.h>

#include "core/net/timestamp.h"
#include "scanner_fixture.h"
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

}  // namespace
}  // namespace veydrin::aws
