#include <gtest/gtest.h>

#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

std::string address(const std::string& ip, const std::string& instance = "") {
  std::string xml = ip.empty() ? "" : "<publicIp>" + ip + "</publicIp>";
  if (!instance.empty()) xml += "<instanceId>" + instance + "</instanceId>";
  return xml + "<allocationId>eipalloc-" + ip + "</allocationId><domain>vpc</domain>";
}

std::string addresses_xml(const std::vector<std::string>& items) {
  return testing::ec2_set_xml("DescribeAddresses", "addressesSet", items);
}

TEST(ScanElasticIps, ReportsUnattachedAddressesAndThoseOfStoppedInstances) {
  FakeAws fake;
  fake.on_action(
      "ec2", "DescribeAddresses",
      addresses_xml({address("1.1.1.1"), address("2.2.2.2", "i-running"), address("3.3.3.3", "i-stopped"),
                     address("4.4.4.4", "i-stopping"), address("5.5.5.5", "i-stopped"), address("6.6.6.6", "i-gone"),
                     address("", "i-stopped"), "<publicIp>7.7.7.7</publicIp><instanceId></instanceId>"}));
  fake.on_action(
      "ec2", "DescribeInstances",
      testing::ec2_instance_states_xml(
          {{"i-running", "running", "ami-1"}, {"i-stopped", "stopped", "ami-1"}, {"i-stopping", "stopping", "ami-1"}}));
  auto findings = scan_elastic_ips(fake_scanner(fake));
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& f : findings) {
    got.emplace_back(f.id, f.details);
    EXPECT_EQ(f.resource_type, "Elastic IP");
    EXPECT_DOUBLE_EQ(f.estimated_monthly_cost, 3.6);
    EXPECT_EQ(f.action_type, "DELETE");
    EXPECT_EQ(f.region, "us-east-1");
  }
  std::vector<std::pair<std::string, std::string>> expected{{"1.1.1.1", "Unattached"},
                                                            {"3.3.3.3", "Attached to Stopped Instance"},
                                                            {"5.5.5.5", "Attached to Stopped Instance"},
                                                            {"", "Attached to Stopped Instance"},
                                                            {"7.7.7.7", "Unattached"}};
  EXPECT_EQ(got, expected);
  auto addresses = fake.calls("DescribeAddresses");
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0].params.size(), 2u);  // Action and Version only
  auto lookup = fake.calls("DescribeInstances");
  ASSERT_EQ(lookup.size(), 1u);
  net::QueryParams expected_lookup{{"Action", "DescribeInstances"}, {"Version", "2016-11-15"},
                                   {"InstanceId.1", "i-running"},   {"InstanceId.2", "i-stopped"},
                                   {"InstanceId.3", "i-stopping"},  {"InstanceId.4", "i-stopped"},
                                   {"InstanceId.5", "i-gone"},      {"InstanceId.6", "i-stopped"}};
  EXPECT_EQ(lookup[0].params, expected_lookup);
}

TEST(ScanElasticIps, AddressesOnAnInterfaceWithoutAnInstanceAreInUse) {
  // botocore's Address shape: an address on a NAT gateway, a load balancer or a bare network
  // interface has associationId and networkInterfaceId (with its owner and private address) but no
  // instanceId.
  FakeAws fake;
  const std::string on_interface =
      "<associationId>eipassoc-1</associationId>"
      "<networkInterfaceId>eni-nat</networkInterfaceId>"
      "<networkInterfaceOwnerId>123456789012</networkInterfaceOwnerId>"
      "<privateIpAddress>10.0.0.5</privateIpAddress>";
  fake.on_action("ec2", "DescribeAddresses",
                 addresses_xml({address("1.1.1.1") + on_interface,
                                address("2.2.2.2") + "<networkInterfaceId>eni-bare</networkInterfaceId>",
                                address("3.3.3.3") + "<associationId>eipassoc-3</associationId>",
                                address("4.4.4.4") + "<associationId></associationId>", address("5.5.5.5")}));
  std::vector<std::string> got;
  for (const auto& f : scan_elastic_ips(fake_scanner(fake))) got.push_back(f.id + " " + f.details);
  EXPECT_EQ(got, (std::vector<std::string>{"4.4.4.4 Unattached", "5.5.5.5 Unattached"}));
  EXPECT_TRUE(fake.calls("DescribeInstances").empty());
}

TEST(ScanElasticIps, SkipsTheInstanceLookupWhenNothingIsAttached) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeAddresses", addresses_xml({}));
  EXPECT_TRUE(scan_elastic_ips(fake_scanner(fake)).empty());
  EXPECT_EQ(fake.calls().size(), 1u);

  fake.on_action("ec2", "DescribeAddresses", addresses_xml({address("1.1.1.1"), address("2.2.2.2")}));
  EXPECT_EQ(scan_elastic_ips(fake_scanner(fake)).size(), 2u);
  EXPECT_TRUE(fake.calls("DescribeInstances").empty());
}

TEST(ScanElasticIps, EitherFailedRequestFailsTheWholeCheck) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeAddresses", addresses_xml({address("1.1.1.1"), address("2.2.2.2", "i-bad")}));
  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall&) {
    return FakeAws::error(400, "InvalidInstanceID.NotFound", "The instance ID 'i-bad' does not exist", true);
  });
  try {
    scan_elastic_ips(fake_scanner(fake));
    ADD_FAILURE() << "the unattached address must not come back alone";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "InvalidInstanceID.NotFound");
  }
  fake.on_action("ec2", "DescribeAddresses",
                 [](const FakeAwsCall&) { return FakeAws::error(503, "Unavailable", "down", true); });
  EXPECT_THROW(scan_elastic_ips(fake_scanner(fake)), net::Error);
}

}  // namespace
}  // namespace veydrin::aws
