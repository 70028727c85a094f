#include <gtest/gtest.h>

#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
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
  script_quiet_companions(fake);
  fake.on_action(
      "ec2", "DescribeAddresses",
      addresses_xml({address("1.1.1.1"), address("2.2.2.2", "i-running"), address("3.3.3.3", "i-stopped"),
                     address("4.4.4.4", "i-stopping"), address("5.5.5.5", "i-stopped"), address("6.6.6.6", "i-gone"),
                     address("", "i-stopped"), "<publicIp>7.7.7.7</publicIp><instanceId></instanceId>"}));
  fake.on_action(
      "ec2", "DescribeInstances",
      testing::ec2_instance_states_xml(
          {{"i-running", "running", "ami-1"}, {"i-stopped", "stopped", "ami-1"}, {"i-stopping", "stopping", "ami-1"}}));
  const auto result = scan_elastic_ips(fake_scanner(fake));
  const auto& findings = result.found;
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
                                                            {"", "Attached to Stopped Instance"}};
  EXPECT_EQ(got, expected);
  // Without an allocation id its reverse DNS record cannot be asked: unjudged, never unused.
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "7.7.7.7 allocationId");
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
  script_quiet_companions(fake);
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
  for (const auto& f : scan_elastic_ips(fake_scanner(fake)).found) got.push_back(f.id + " " + f.details);
  EXPECT_EQ(got, (std::vector<std::string>{"4.4.4.4 Unattached", "5.5.5.5 Unattached"}));
  EXPECT_TRUE(fake.calls("DescribeInstances").empty());
}

TEST(ScanElasticIps, SkipsTheInstanceLookupWhenNothingIsAttached) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeAddresses", addresses_xml({}));
  EXPECT_TRUE(scan_elastic_ips(fake_scanner(fake)).found.empty());
  EXPECT_EQ(fake.calls().size(), 1u);

  fake.on_action("ec2", "DescribeAddresses", addresses_xml({address("1.1.1.1"), address("2.2.2.2")}));
  EXPECT_EQ(scan_elastic_ips(fake_scanner(fake)).found.size(), 2u);
  EXPECT_TRUE(fake.calls("DescribeInstances").empty());
}

TEST(ScanElasticIps, EitherFailedRequestFailsTheWholeCheck) {
  FakeAws fake;
  script_quiet_companions(fake);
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

// The requests a release sent after its lookup, as "Action Param=value".
std::vector<std::string> changes(const FakeAws& fake) {
  std::vector<std::string> out;
  for (const auto& call : fake.calls()) {
    if (call.action == "DescribeAddresses") continue;
    std::string line = call.action;
    for (const auto& [key, value] : call.params)
      if (key != "Action" && key != "Version") line += " " + key + "=" + value;
    out.push_back(line);
  }
  return out;
}

TEST(ReleaseEip, DetachesAnAddressFromItsStoppedInstanceFirstAndRefusesOneInUse) {
  struct Case {
    const char* what;
    std::string address;         // the DescribeAddresses item
    const char* instance_state;  // of i-1
    std::vector<std::string> requests;
    const char* refusal;  // "" when released
  };
  const std::string on_instance =
      "<instanceId>i-1</instanceId><associationId>eipassoc-1</associationId><networkInterfaceId>eni-1"
      "</networkInterfaceId><privateIpAddress>10.0.0.5</privateIpAddress>";
  // The fresh judgement asks for the address's reverse DNS record before it releases it.
  const std::string ptr = "DescribeAddressesAttribute AllocationId.1=eipalloc-192.0.2.1 Attribute=domain-name";
  const Case cases[] = {
      {"unattached",
       testing::ec2_address("192.0.2.1"),
       "",
       {ptr, "ReleaseAddress AllocationId=eipalloc-192.0.2.1"},
       ""},
      // Outside the default VPC EC2 refuses to release an associated address; inside it, it would
      // detach it silently.
      {"on a stopped instance",
       testing::ec2_address("192.0.2.1", on_instance),
       "stopped",
       {"DescribeInstances InstanceId.1=i-1", ptr, "DisassociateAddress AssociationId=eipassoc-1",
        "ReleaseAddress AllocationId=eipalloc-192.0.2.1"},
       ""},
      {"on an instance started since the scan",
       testing::ec2_address("192.0.2.1", on_instance),
       "running",
       {"DescribeInstances InstanceId.1=i-1"},
       "Elastic IP 192.0.2.1 in us-east-1 was left: in use: attached to i-1 (running)"},
      {"on a NAT gateway's interface",
       testing::ec2_address("192.0.2.1",
                            "<associationId>eipassoc-1</associationId><networkInterfaceId>eni-nat"
                            "</networkInterfaceId>"),
       "",
       {},
       "Elastic IP 192.0.2.1 in us-east-1 was left: in use: associated with eni-nat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAws fake;
    script_quiet_companions(fake);
    fake.on_action("ec2", "DescribeAddresses", addresses_xml({c.address}));
    fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({{"i-1", c.instance_state, "ami-1"}}));
    fake.on_action("ec2", "DisassociateAddress",
                   "<DisassociateAddressResponse><return>true</return></DisassociateAddressResponse>");
    fake.on_action("ec2", "ReleaseAddress", "<ReleaseAddressResponse><return>true</return></ReleaseAddressResponse>");
    std::string refusal;
    try {
      release_eip(fake_scanner(fake), "192.0.2.1");
    } catch (const std::runtime_error& e) {
      refusal = e.what();
    }
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(changes(fake), c.requests);
    EXPECT_EQ(param(fake.calls("DescribeAddresses").at(0), "PublicIp.1"), "192.0.2.1");
  }
}

TEST(DeleteAdvice, UnusedElasticIpIsAssociatedWithNothingOrWithAnInstanceStoppedLongAgo) {
  using testing::ec2_address;
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_eip_unused.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  auto on = [](const std::string& instance) {
    return "<instanceId>" + instance + "</instanceId><associationId>eipassoc-" + instance +
           "</associationId><networkInterfaceId>eni-" + instance + "</networkInterfaceId>";
  };
  fake.on_action(
      "ec2", "DescribeAddresses",
      testing::ec2_set_xml(
          "DescribeAddresses", "addressesSet",
          {ec2_address("192.0.2.1"), ec2_address("192.0.2.2", on("i-running")),
           // A NAT gateway's or a load balancer's address: an interface, no instance.
           ec2_address("192.0.2.3", "<associationId>eipassoc-3</associationId>"),
           ec2_address("192.0.2.4",
                       "<networkInterfaceId>eni-nat</networkInterfaceId>"
                       "<networkInterfaceOwnerId>111122223333</networkInterfaceOwnerId>"
                       "<privateIpAddress>10.0.1.9</privateIpAddress>"),
           ec2_address("192.0.2.5", "<serviceManaged>alb</serviceManaged>"), ec2_address("192.0.2.6", on("i-pending")),
           ec2_address("192.0.2.7", on("i-stopped-lately")), ec2_address("192.0.2.8", on("i-hibernated")),
           ec2_address("192.0.2.9", on("i-stopped-long")), ec2_address("192.0.2.10", on("i-stopped-unsaid")),
           // From the account's own range; named by a reverse DNS record, or about to be.
           replaced(ec2_address("192.0.2.11"), "<publicIpv4Pool>amazon", "<publicIpv4Pool>ipv4pool-ec2-0a1b2c3d"),
           ec2_address("192.0.2.12"), ec2_address("192.0.2.13")}));
  // EC2 API 2016-11-15, DescribeAddressesAttribute: the PTR record of each allocation asked for.
  fake.on_action("ec2", "DescribeAddressesAttribute", [](const FakeAwsCall& call) {
    const std::string allocation = param(call, "AllocationId.1");
    std::string item =
        "<publicIp>" + allocation.substr(9) + "</publicIp><allocationId>" + allocation + "</allocationId>";
    if (allocation == "eipalloc-192.0.2.12") item += "<ptrRecord>mail.example.com.</ptrRecord>";
    if (allocation == "eipalloc-192.0.2.13")
      item += "<ptrRecordUpdate><value>mx.example.com.</value><status>PENDING</status></ptrRecordUpdate>";
    return FakeResponse::text(200, testing::ec2_set_xml("DescribeAddressesAttribute", "addressSet", {item}));
  });
  auto instance = [](const std::string& id, const std::string& state, const std::string& more = "") {
    return "<item><instanceId>" + id + "</instanceId><imageId>ami-1</imageId><instanceState><code>80</code><name>" +
           state + "</name></instanceState><launchTime>2023-01-01T00:00:00.000Z</launchTime>" + more + "</item>";
  };
  fake.on_action(
      "ec2", "DescribeInstances",
      "<DescribeInstancesResponse><reservationSet><item><instancesSet>" + instance("i-running", "running") +
          instance("i-pending", "pending") +
          instance("i-stopped-lately", "stopped", "<reason>User initiated (2024-02-28 09:00:00 GMT)</reason>") +
          instance("i-hibernated", "stopped",
                   "<reason>User initiated (2023-06-02 10:00:00 GMT)</reason><stateReason><code>"
                   "Client.UserInitiatedHibernate</code><message>Client.UserInitiatedHibernate: User initiated "
                   "hibernate</message></stateReason>") +
          instance("i-stopped-long", "stopped", "<reason>User initiated (2023-06-02 10:00:00 GMT)</reason>") +
          instance("i-stopped-unsaid", "stopped", "<reason/>") +
          "</instancesSet></item></reservationSet></DescribeInstancesResponse>");
  auto result = scan_elastic_ips(fake_scanner(fake));
  proof.judge(result, {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.5", "192.0.2.6", "192.0.2.7",
                       "192.0.2.8", "192.0.2.11", "192.0.2.12", "192.0.2.13"});
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type + " " + f.details;
  EXPECT_EQ(advice, (std::map<std::string, std::string>{{"192.0.2.1", "DELETE Unattached"},
                                                        {"192.0.2.7", "REVIEW Attached to Stopped Instance"},
                                                        {"192.0.2.8", "REVIEW Attached to Stopped Instance"},
                                                        {"192.0.2.9", "DELETE Attached to Stopped Instance"},
                                                        {"192.0.2.10", "REVIEW Attached to Stopped Instance"},
                                                        {"192.0.2.11", "REVIEW Unattached"},
                                                        {"192.0.2.12", "REVIEW Unattached"},
                                                        {"192.0.2.13", "REVIEW Unattached"}}));
  // The pool already keeps its address: its reverse DNS record is not asked.
  for (const auto& call : fake.calls("DescribeAddressesAttribute")) {
    EXPECT_NE(param(call, "AllocationId.1"), "eipalloc-192.0.2.11");
    EXPECT_EQ(param(call, "Attribute"), "domain-name");
  }
}

// A refused reverse DNS or reservation listing leaves the candidate it was read for unjudged.
TEST(DeleteAdvice, AnUnreadableReverseDnsRecordOrReservationListLeavesTheCandidateUnjudged) {
  FakeAws fake;
  script_quiet_companions(fake);
  const auto refused = [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "no", true); };
  fake.on_action("ec2", "DescribeAddresses",
                 testing::ec2_set_xml("DescribeAddresses", "addressesSet", {testing::ec2_address("192.0.2.1")}));
  fake.on_action("ec2", "DescribeAddressesAttribute", refused);
  const auto addresses = scan_elastic_ips(fake_scanner(fake));
  EXPECT_TRUE(addresses.found.empty());
  EXPECT_EQ(unjudged_requests(addresses), std::set<std::string>{"192.0.2.1 DescribeAddressesAttribute"});

  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml({db_instance("db-unused", "available")}));
  fake.on_action("rds", "DescribeReservedDBInstances", refused);
  answer_metrics(fake, 0.0);
  const auto databases = scan_idle_rds(fake_scanner(fake));
  EXPECT_TRUE(databases.found.empty());
  EXPECT_EQ(unjudged_requests(databases), std::set<std::string>{"db-unused DescribeReservedDBInstances"});
}

}  // namespace
}  // namespace veydrin::aws
