// A detail request refused, or answered with an error inside a 2xx, in each signed-API cloud: the
// check fails with a record naming the resource and the request, and what it could judge is kept.
#include <gmock/gmock.h>

#include "tests/app/scan/signed_cloud_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeCloud;
using testing::FakeRequest;
using testing::SignedCloud;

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
             <Bucket><Name>unruled</Name><Location>oss-cn-hangzhou</Location>
               <CreationDate>2023-06-01T00:00:00.000Z</CreationDate></Bucket>
             <Bucket><Name>locked</Name><Location>oss-cn-hangzhou</Location>
               <CreationDate>2023-06-01T00:00:00.000Z</CreationDate></Bucket>
             </Buckets></ListAllMyBucketsResult>)");
         for (const char* bucket : {"unruled", "locked"}) {
           c.xml(std::string(bucket) + ".oss-cn-hangzhou.aliyuncs.com /?list-type=2&max-keys=1",
                 "<ListBucketResult><Name>b</Name><KeyCount>1</KeyCount><Contents><Key>k</Key></Contents>"
                 "</ListBucketResult>");
           c.xml(std::string(bucket) + ".oss-cn-hangzhou.aliyuncs.com /?stat",
                 "<BucketStat><Storage>5368709120</Storage><ObjectCount>3</ObjectCount>"
                 "<MultipartUploadCount>0</MultipartUploadCount></BucketStat>");
         }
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

}  // namespace
}  // namespace veydrin::scan
