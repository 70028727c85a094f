#include <gtest/gtest.h>

#include "core/json/value.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

TEST(ScanLoadBalancers, ListsOnceAndReportsNothingButFailsOnAnError) {
  FakeAws fake;
  script_quiet_companions(fake);
  std::string members;
  for (int i = 0; i < 10; ++i)
    members +=
        "<member><LoadBalancerName>lb-" + std::to_string(i) + "</LoadBalancerName><Type>application</Type></member>";
  fake.on_action("elasticloadbalancing", "DescribeLoadBalancers",
                 "<DescribeLoadBalancersResponse><DescribeLoadBalancersResult><LoadBalancers>" + members +
                     "</LoadBalancers><NextMarker>m2</NextMarker></DescribeLoadBalancersResult>"
                     "</DescribeLoadBalancersResponse>");
  EXPECT_TRUE(scan_load_balancers(fake_scanner(fake)).found.empty());
  auto calls = fake.calls("DescribeLoadBalancers");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].params, (net::QueryParams{{"Action", "DescribeLoadBalancers"}, {"Version", "2015-12-01"}}));

  fake.on_action("elasticloadbalancing", "DescribeLoadBalancers",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "AccessDenied", "no elb"); });
  try {
    scan_load_balancers(fake_scanner(fake));
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
  }
}

}  // namespace
}  // namespace veydrin::aws
