// Alibaba Cloud, Tencent Cloud and Huawei Cloud accounts scanned through the real pre-checks,
// builders and steps into a real SQLite file, against one fake cloud per test that checks every
// signature and is reached for every host name through the connect-to map.
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/cloud_profiles.h"
#include "app/store/scan_results.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/huawei/huawei_scanner.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tencent/tencent_scanner.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/core/providers/shared/signed_api_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeCloud;
using testing::FakeRequest;
using ::testing::HasSubstr;
using testing::SignedCloud;

class SignedCloudStepsTest : public ScanFixture {
 protected:
  void point_at(const std::string& provider, const SignedCloud& cloud) {
    endpoints_.extra_ca_file = cloud.client().extra_ca_file;
    endpoints_.endpoints.set(provider, signed_api::kFakeAddressService, cloud.server().base_url());
  }
  std::string keys(const SignedCloud& cloud, const char* id, const char* secret) const {
    return std::string("{\"") + id + "\":\"" + cloud.keys().key_id + "\",\"" + secret + "\":\"" + cloud.keys().secret +
           "\"";
  }

  ScanEndpoints endpoints_;
};

TEST_F(SignedCloudStepsTest, AnAlibabaAccountRunsItsSixStepsAndRecordsARefusedOne) {
  SignedCloud cloud(FakeCloud::alibaba, "cn-hangzhou");
  point_at("alibaba", cloud);
  cloud.json("DescribeDisks", R"({"Disks":{"Disk":[{"DiskId":"d-1","Size":10,"Status":"Available"}]}})");
  cloud.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[{"AllocationId":"eip-1",)"
                                     R"("IpAddress":"203.0.113.9","Status":"Available"}]}})");
  cloud.xml("oss-cn-hangzhou.aliyuncs.com /", "<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403);
  cloud.json("DescribeSnapshots", R"({"Snapshots":{"Snapshot":[]}})");
  cloud.json("DescribeLoadBalancers", R"({"LoadBalancers":{"LoadBalancer":[]}})");
  cloud.json("DescribeDBInstances", R"({"Items":{"DBInstance":[]}})");
  // Only the keys: the region falls back to the form's default.
  save_account("ali-1", "alibaba", "prod", keys(cloud, "access_key_id", "access_key_secret") + "}");
  auto findings = scan({}, endpoints_);
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d-1", "eip-1"}));
  EXPECT_EQ(findings[0].region, "cn-hangzhou");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Alibaba prod: Scanning Disks...", "Alibaba prod: Scanning EIPs...",
                                      "Alibaba prod: Checking OSS...", "Alibaba prod: Scanning Snapshots...",
                                      "Alibaba prod: Checking SLB...", "Alibaba prod: Checking RDS..."}));
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":1,)j"));
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=alibaba account=prod res_type=oss_unused "
                                    "api=oss:ListBuckets+GetBucketLifecycle"));
  EXPECT_EQ(store::get_scan_results(pool()).size(), 2u);
}

// A check that could not judge one resource fails, is recorded by provider, account and check
// with the stored summary, and still reports what it could judge.
TEST_F(SignedCloudStepsTest, AnAlibabaBalancerWhoseDetailsAreRefusedFailsItsCheckAndTheRestIsJudged) {
  SignedCloud cloud(FakeCloud::alibaba, "cn-hangzhou");
  point_at("alibaba", cloud);
  cloud.json("DescribeDisks", R"({"Disks":{"Disk":[]}})");
  cloud.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[]}})");
  cloud.xml("oss-cn-hangzhou.aliyuncs.com /", "<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403);
  cloud.json("DescribeSnapshots", R"({"Snapshots":{"Snapshot":[]}})");
  cloud.json("DescribeLoadBalancers", R"({"TotalCount":2,"LoadBalancers":{"LoadBalancer":[)"
                                      R"({"LoadBalancerId":"lb-stopped","LoadBalancerStatus":"inactive"},)"
                                      R"({"LoadBalancerId":"lb-refused","LoadBalancerStatus":"active"}]}})");
  cloud.json("DescribeLoadBalancerAttribute", R"({"Code":"Forbidden.RAM","Message":"denied","RequestId":"r"})", 403);
  cloud.json("DescribeDBInstances", R"({"Items":{"DBInstance":[]}})");
  save_account("ali-1", "alibaba", "prod", keys(cloud, "access_key_id", "access_key_secret") + "}");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "lb-stopped");
  // The credential check, four clean steps, the refused listing and the half-judged balancers.
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":2,"scan_checks_succeeded":5,)j"));
  const auto meta = json::parse(scan_meta());
  const auto& failures = meta["scan_check_failures"];
  // The refused bucket listing could not run at all; its count is unknown.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0]["check"], "ali_oss_unused") << failures.dump();
  EXPECT_EQ(failures[0]["count"], nullptr);
  EXPECT_THAT(failures[0]["text"].get<std::string>(), ::testing::StartsWith("could not be checked: "));
  EXPECT_EQ(failures[1]["provider"], "alibaba");
  EXPECT_EQ(failures[1]["account"], "prod");
  EXPECT_EQ(failures[1]["check"], "ali_slb_idle");
  EXPECT_EQ(failures[1]["count"], 2);
  // The stopped balancer is idle whatever its details say; the other one is unknown, not idle.
  const std::string refused =
      " listeners and backends: service error: Alibaba DescribeLoadBalancerAttribute failed "
      "(403): Forbidden.RAM: denied";
  EXPECT_EQ(failures[1]["text"], "2 resource(s) could not be checked: lb-stopped" + refused + "; lb-refused" + refused);
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=alibaba account=prod res_type=slb_idle"));
}

// One detail request refused, or answered with an error inside a 2xx, in each cloud: the check
// fails with a record naming the resource and the request, and what it could judge is kept.
TEST_F(SignedCloudStepsTest, AnUnreadableDetailFailsItsCheckWithARecordAndKeepsTheJudgedFindings) {
  struct Case {
    FakeCloud fake;
    const char* region;
    const char* provider;
    const char* rule;
    std::function<std::string(const SignedCloud&)> credentials;
    std::function<void(SignedCloud&)> script;
    std::vector<std::string> judged;
    std::string text;
  };
  const std::string huawei_elb = "elb.cn-north-4.myhuaweicloud.com /v2/proj-1/elb/";
  const Case cases[] = {
      // OSS answers a refusal in its XML error document.
      {FakeCloud::alibaba,
       "cn-hangzhou",
       "alibaba",
       "ali_oss_unused",
       [this](const SignedCloud& c) { return keys(c, "access_key_id", "access_key_secret") + "}"; },
       [](SignedCloud& c) {
         c.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[]}})");
         c.xml("oss-cn-hangzhou.aliyuncs.com /", R"(<ListAllMyBucketsResult><Buckets>
             <Bucket><Name>unruled</Name><Location>oss-cn-hangzhou</Location></Bucket>
             <Bucket><Name>locked</Name><Location>oss-cn-hangzhou</Location></Bucket>
             </Buckets></ListAllMyBucketsResult>)");
         for (const char* bucket : {"unruled", "locked"})
           c.xml(std::string(bucket) + ".oss-cn-hangzhou.aliyuncs.com /?stat",
                 "<BucketStat><Storage>5368709120</Storage><ObjectCount>3</ObjectCount>"
                 "<MultipartUploadCount>0</MultipartUploadCount></BucketStat>");
         c.xml("unruled.oss-cn-hangzhou.aliyuncs.com /?lifecycle",
               "<Error><Code>NoSuchLifecycle</Code><Message>none</Message></Error>", 404);
         c.xml("locked.oss-cn-hangzhou.aliyuncs.com /?lifecycle",
               "<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403);
       },
       {"unruled"},
       "1 resource(s) could not be checked: locked lifecycle: "
       "service error: Alibaba OSS GetBucketLifecycle: AccessDenied: no (HTTP 403)"},
      // Tencent Cloud answers every error with status 200 and Response.Error.
      {FakeCloud::tencent,
       "ap-guangzhou",
       "tencent",
       "tc_clb_idle",
       [this](const SignedCloud& c) { return keys(c, "secret_id", "secret_key") + "}"; },
       [](SignedCloud& c) {
         c.json("DescribeAddresses", R"({"Response":{"TotalCount":0,"AddressSet":[],"RequestId":"r"}})");
         c.json("DescribeLoadBalancers", R"({"Response":{"TotalCount":2,"LoadBalancerSet":[)"
                                         R"({"LoadBalancerId":"lb-bare","LoadBalancerName":"a","Status":1},)"
                                         R"({"LoadBalancerId":"lb-denied","LoadBalancerName":"b","Status":1}],)"
                                         R"("RequestId":"r"}})");
         c.on("DescribeListeners", [](const FakeRequest& r) {
           if (r.body.find("lb-denied") != std::string::npos)
             return testing::json_answer(
                 R"({"Response":{"Error":{"Code":"UnauthorizedOperation","Message":"denied"},"RequestId":"r"}})");
           return testing::json_answer(R"({"Response":{"TotalCount":0,"Listeners":[],"RequestId":"r"}})");
         });
       },
       {"lb-bare"},
       "1 resource(s) could not be checked: lb-denied listeners: "
       "service error: Tencent DescribeListeners failed: UnauthorizedOperation: denied"},
      // Huawei Cloud's refusal: its error_code and error_msg body.
      {FakeCloud::huawei,
       "cn-north-4",
       "huawei",
       "hw_elb_idle",
       [this](const SignedCloud& c) {
         return keys(c, "access_key", "secret_key") + R"(,"region":"cn-north-4","project_id":"proj-1"})";
       },
       [&](SignedCloud& c) {
         c.json("vpc.cn-north-4.myhuaweicloud.com /v1/proj-1/publicips?limit=100", R"({"publicips":[]})");
         c.json(huawei_elb + "loadbalancers?limit=100", R"({"loadbalancers":[)"
                                                        R"({"id":"lb-bare","operating_status":"ONLINE",)"
                                                        R"("provisioning_status":"ACTIVE"},)"
                                                        R"({"id":"lb-odd","operating_status":"ONLINE",)"
                                                        R"("provisioning_status":"ACTIVE"}]})");
         c.json(huawei_elb + "listeners?limit=100&loadbalancer_id=lb-bare", R"({"listeners":[]})");
         c.json(huawei_elb + "pools?limit=100&loadbalancer_id=lb-bare", R"({"pools":[]})");
         c.json(huawei_elb + "listeners?limit=100&loadbalancer_id=lb-odd",
                R"({"error_code":"ELB.1001","error_msg":"not allowed"})", 403);
         c.json(huawei_elb + "pools?limit=100&loadbalancer_id=lb-odd", R"({"pools":[{"id":"p"}]})");
       },
       {"lb-bare"},
       "1 resource(s) could not be checked: lb-odd listeners: "
       "service error: Huawei elb /elb/listeners failed (403): ELB.1001: not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider);
    SignedCloud cloud(c.fake, c.region);
    point_at(c.provider, cloud);
    c.script(cloud);
    save_account("acc-1", c.provider, "prod", c.credentials(cloud));
    set_all_rules("acc-1", c.provider, false);
    set_rule("acc-1", c.rule, true);
    std::vector<std::string> ids;
    for (const auto& f : scan({}, endpoints_)) ids.push_back(f.id);
    EXPECT_EQ(ids, c.judged);
    const auto failure = failure_of_the_one_step();
    EXPECT_EQ(failure["check"], c.rule);
    EXPECT_EQ(failure["text"], c.text);
    store::delete_cloud_profile(pool(), "acc-1");
  }
}

TEST_F(SignedCloudStepsTest, ATencentRegionThatIsNoTextTakesTheDefaultAndDisabledRulesSendNothing) {
  SignedCloud cloud(FakeCloud::tencent, "ap-guangzhou");
  point_at("tencent", cloud);
  cloud.json("DescribeAddresses", R"({"Response":{"TotalCount":0,"AddressSet":[]}})");
  cloud.json("DescribeDisks", R"({"Response":{"TotalCount":1,"DiskSet":[{"DiskId":"disk-1","DiskSize":10,)"
                              R"("DiskState":"UNATTACHED"}]}})");
  save_account("tc-1", "tencent", "prod", keys(cloud, "secret_id", "secret_key") + R"(,"region":1})");
  set_all_rules("tc-1", "tencent", false);
  set_rule("tc-1", "tc_cbs_orphan", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].region, "ap-guangzhou");
  EXPECT_EQ(step_messages(), (std::vector<std::string>{"Tencent prod: Scanning CBS Disks..."}));
  for (const auto& request : cloud.server().requests()) EXPECT_EQ(request.header("X-TC-Region"), "ap-guangzhou");
}

TEST_F(SignedCloudStepsTest, TheTencentProbeFailsOnAnErrorInsideA2xxAnswer) {
  SignedCloud cloud(FakeCloud::tencent, "ap-guangzhou");
  point_at("tencent", cloud);
  cloud.json("DescribeAddresses",
             R"({"Response":{"Error":{"Code":"AuthFailure.SecretIdNotFound","Message":"unknown id"}}})");
  save_account("tc-1", "tencent", "prod", keys(cloud, "secret_id", "secret_key") + "}");
  EXPECT_THAT(scan_error({}, endpoints_),
              HasSubstr("Tencent Cloud Auth Failed: service error: Tencent DescribeAddresses failed: "
                        "AuthFailure.SecretIdNotFound: unknown id"));
}

TEST_F(SignedCloudStepsTest, HuaweiStepsGoOnAfterAFailedFirstStepAndTheProbeFailsOnRefusedKeys) {
  SignedCloud cloud(FakeCloud::huawei, "cn-north-4");
  point_at("huawei", cloud);
  const std::string api = "cn-north-4.myhuaweicloud.com /";
  cloud.json("vpc." + api + "v1/proj-1/publicips?limit=100", R"({"publicips":[{"id":"ip-1","status":"DOWN"}]})");
  cloud.json("ecs." + api + "v1/proj-1/cloudservers/detail?limit=100&offset=1&status=SHUTOFF",
             R"({"error":{"code":"Ecs.0319","message":"busy"}})", 500);
  cloud.json("evs." + api + "v2/proj-1/cloudvolumes/detail?limit=100&offset=0&status=available",
             R"({"volumes":[{"id":"v-1","name":"data","status":"available","attachments":[]}]})");
  cloud.json("rds." + api + "v3/proj-1/instances?limit=100&offset=0", R"({"instances":[]})");
  cloud.json("elb." + api + "v2/proj-1/elb/loadbalancers?limit=100", R"({"loadbalancers":[]})");
  cloud.xml("obs.cn-north-4.myhuaweicloud.com /", "<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>");
  save_account("hw-1", "huawei", "prod", keys(cloud, "access_key", "secret_key") + R"(,"project_id":"proj-1"})");
  auto findings = scan({}, endpoints_);
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"v-1", "ip-1"}));
  EXPECT_EQ(step_messages().size(), 6u);
  EXPECT_THAT(log_text(), HasSubstr("res_type=ecs_idle api=ecs:ListServersDetails"));

  // The same account with a key the cloud does not accept is skipped at the pre-check.
  save_account("hw-1", "huawei", "prod", R"({"access_key":"other","secret_key":"x","project_id":"proj-1"})");
  EXPECT_THAT(scan_error({}, endpoints_), HasSubstr("Huawei Cloud Auth Failed: service error: Huawei vpc /publicips "
                                                    "failed (403): APIGW.0301"));
}

}  // namespace
}  // namespace veydrin::scan
