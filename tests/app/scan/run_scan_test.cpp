// The scan routine end to end on a real SQLite file: whole-scan failures, the demonstration path,
// and AWS profiles against the fake AWS endpoint.
#include <gmock/gmock.h>

#include <regex>

#include "app/jobs/demo_data.h"
#include "app/store/scan_results.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/fake_aws.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

class RunScanTest : public ScanFixture {
 protected:
  // Profile "dev" holds the fake's keys; every AWS service points at the fake.
  ScanEndpoints aws_endpoints() {
    write_aws_file("credentials", std::string("[dev]\naws_access_key_id = ") + testing::kFakeAwsAccessKey +
                                      "\naws_secret_access_key = " + testing::kFakeAwsSecretKey + "\n");
    write_aws_file("config", "[profile dev]\nregion = us-east-1\n");
    ScanEndpoints endpoints;
    for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "logs", "autoscaling"})
      endpoints.endpoints.set("aws", prefix, fake_.base_url());
    return endpoints;
  }
  static ScanRequest profile(const std::string& name) {
    ScanRequest request;
    request.selected_accounts = std::vector<std::string>{"aws_local:" + name};
    return request;
  }
  void regions_answer() {
    fake_.on_action("ec2", "DescribeRegions",
                    "<DescribeRegionsResponse><regionInfo><item><regionName>us-east-1</regionName></item>"
                    "</regionInfo></DescribeRegionsResponse>");
  }

  testing::FakeAws fake_;
};

TEST_F(RunScanTest, ScanWithoutAccountsFailsBeforeExecution) {
  EXPECT_EQ(scan_error({}),
            "No active checks were executed for the selected accounts. Please enable rules and verify account "
            "configuration.");
  EXPECT_THAT(log_text(), HasSubstr("scan started: accounts_total=0 aws_local=0 cloud_profiles=0 estimated_steps=2 "
                                    "timeout_secs=10"));
  EXPECT_THAT(log_text(), HasSubstr("scan aborted: attempted=0 accounts=[none]"));
  EXPECT_EQ(audit("SCAN", "System"),
            std::vector<std::string>{"Scan failed before execution. attempted=0 succeeded=0 failed=0 accounts=[none]"});
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(store::get_scan_history(pool()).empty());
}

TEST_F(RunScanTest, DemonstrationStoresAndAnswersTheSampleFindings) {
  store::save_scan_results(pool(), {{"vol-old", "AWS", "us-east-1", "EBS Volume", "old", 1.0, "DELETE"}});
  ScanRequest request;
  request.demo_mode = true;
  request.aws_profile = "dev";
  request.include_kubernetes = true;
  auto findings = scan(request);
  EXPECT_EQ(findings, jobs::generate_demo_data());
  EXPECT_EQ(store::get_scan_results(pool()), findings);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(store::get_scan_history(pool()).empty());
  EXPECT_TRUE(audit("SCAN", "System").empty());
}

TEST_F(RunScanTest, RefusedDescribeRegionsSkipsTheProfile) {
  auto endpoints = aws_endpoints();
  fake_.on_action("ec2", "DescribeRegions", [](const testing::FakeAwsCall&) {
    return testing::FakeAws::error(401, "AuthFailure", "AWS was not able to validate the provided access credentials",
                                   true);
  });
  const std::string message =
      "AWS connection failed. Stage: provider_request | Reason: request_failed | Proxy: none / - | Provider request "
      "failed: service error";
  EXPECT_EQ(scan_error(profile("dev"), endpoints),
            "No cloud data was collected due to connectivity or account configuration issues. Please verify "
            "credentials/network and try again. Attempted checks: 1, failed checks: 1. Credential validation "
            "failures: AWS (dev): " +
                message + ".");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Scanning AWS profile 'dev'...", "AWS dev: Validating credentials...",
                                                  "AWS dev: Credential validation failed. Skipping account."}));
  EXPECT_THAT(log_text(), HasSubstr("scan failed: attempted=1 failed=1 credential_failures=[AWS (dev): " + message +
                                    "] accounts=[AWS (dev)]"));
  EXPECT_EQ(audit("SCAN", "System"),
            std::vector<std::string>{"Scan failed: zero successful checks. attempted=1 succeeded=0 failed=1 "
                                     "credential_failures=[AWS (dev): " +
                                     message + "] accounts=[AWS (dev)]"});
  auto auth = audit("TELEMETRY", "app_scan_auth_error");
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_THAT(auth[0], HasSubstr(R"j("account":"dev")j"));
  EXPECT_TRUE(fake_.calls("DescribeVolumes").empty());
}

TEST_F(RunScanTest, EmptyRuleSetRunsOnlyTheCredentialCheck) {
  auto endpoints = aws_endpoints();
  regions_answer();
  set_all_rules("aws_local:dev", "aws", false);
  EXPECT_TRUE(scan(profile("dev"), endpoints).empty());
  EXPECT_EQ(events(), (std::vector<ProgressEvent>{{1, 3, "Scanning AWS profile 'dev'..."},
                                                  {2, 3, "AWS dev: Validating credentials..."},
                                                  {3, 3, "Scan complete. Preparing results..."}}));
  EXPECT_EQ(fake_.calls().size(), 1u);
  auto history = store::get_scan_history(pool());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_THAT(*history[0].scan_meta, HasSubstr(R"j("scan_checks_attempted":1,"scan_checks_failed":0,)j"
                                               R"j("scan_checks_succeeded":1)j"));
  EXPECT_EQ(audit("SCAN", "System"),
            std::vector<std::string>{"Scan completed. Found 0 items, $0.00 potential savings."});
}

TEST_F(RunScanTest, OnlyACompletedScanStartsTheMetricRefresh) {
  auto endpoints = aws_endpoints();
  std::vector<const base::AppHandle*> refreshed;
  endpoints.metric_refresh = [&](const base::AppHandle& app) { refreshed.push_back(&app); };
  ScanRequest demo;
  demo.demo_mode = true;
  scan(demo, endpoints);
  EXPECT_FALSE(scan_error({}, endpoints).empty());
  EXPECT_TRUE(refreshed.empty());

  regions_answer();
  set_all_rules("aws_local:dev", "aws", false);
  scan(profile("dev"), endpoints);
  EXPECT_EQ(refreshed, std::vector<const base::AppHandle*>{&app_});
}

TEST_F(RunScanTest, DisabledDatabaseRuleRemovesBothDatabaseSteps) {
  auto endpoints = aws_endpoints();
  regions_answer();
  set_rule("aws_local:dev", "aws_rds_idle", false);
  scan(profile("dev"), endpoints);  // the unscripted steps fail; the scan goes on
  auto texts = messages();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "AWS dev: Checking Snapshots..."), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "AWS dev: Finding Stopped RDS..."), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "AWS dev: Checking Idle RDS..."), 0);
  EXPECT_TRUE(fake_.calls("DescribeDBInstances").empty());
}

TEST_F(RunScanTest, ListingFailingOnALaterPageFailsItsStepOnly) {
  auto endpoints = aws_endpoints();
  regions_answer();
  set_all_rules("aws_local:dev", "aws", false);
  set_rule("aws_local:dev", "aws_ebs_unattached", true);
  set_rule("aws_local:dev", "aws_eip_unused", true);
  fake_.on_action("ec2", "DescribeVolumes", [](const testing::FakeAwsCall& call) {
    for (const auto& [key, value] : call.params)
      if (key == "NextToken") return testing::FakeAws::error(503, "Unavailable", "Service is unavailable", true);
    return testing::FakeResponse::text(
        200,
        "<DescribeVolumesResponse><volumeSet><item><volumeId>vol-1</volumeId><size>10</size>"
        "<volumeType>gp2</volumeType></item></volumeSet><nextToken>page-2</nextToken></DescribeVolumesResponse>",
        "text/xml");
  });
  fake_.on_action("ec2", "DescribeAddresses",
                  "<DescribeAddressesResponse><addressesSet><item><allocationId>eipalloc-1</allocationId>"
                  "<publicIp>192.0.2.1</publicIp></item></addressesSet></DescribeAddressesResponse>");
  fake_.on_action("ec2", "DescribeAddressesAttribute",
                  "<DescribeAddressesAttributeResponse><addressSet/></DescribeAddressesAttributeResponse>");
  auto findings = scan(profile("dev"), endpoints);
  ASSERT_EQ(findings.size(), 1u);  // the volume of page 1 is discarded with its step
  EXPECT_EQ(findings[0].resource_type, "Elastic IP");
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=aws account=dev res_type=ebs api=ec2:DescribeVolumes "
                                    "stage="));
  EXPECT_EQ(audit("TELEMETRY", "app_scan_error").size(), 1u);
  auto meta = json::parse(*store::get_scan_history(pool())[0].scan_meta);
  // The failed step's own text is classified: its answer's "(HTTP 503)" makes it the provider's.
  EXPECT_EQ(meta["scan_error_buckets"], json::parse(R"j({"service":1})j"));
  EXPECT_EQ(meta["resource_attribution"].size(), 1u);
}

// A refused detail request leaves its resource unjudged: the check fails with a record naming the
// resource and the request, and the resource it could judge is still reported.
TEST_F(RunScanTest, ARefusedDetailFailsItsCheckWithARecordAndKeepsTheJudgedFindings) {
  struct Case {
    const char* rule;
    std::function<void(testing::FakeAws&)> script;
    const char* judged;
    const char* text;  // how the record starts; the service's own message follows
    const char* code;
  };
  const Case cases[] = {
      // CloudWatch refusing the figures of one instance.
      {"aws_ec2_idle",
       [](testing::FakeAws& fake) {
         fake.on_action("ec2", "DescribeInstances",
                        "<DescribeInstancesResponse><reservationSet><item><instancesSet>"
                        "<item><instanceId>i-quiet</instanceId><instanceType>t3.micro</instanceType>"
                        "<launchTime>2023-01-01T00:00:00.000Z</launchTime></item>"
                        "<item><instanceId>i-refused</instanceId><instanceType>t3.micro</instanceType>"
                        "<launchTime>2023-01-01T00:00:00.000Z</launchTime></item>"
                        "</instancesSet></item></reservationSet></DescribeInstancesResponse>");
         // No fleet runs them, and neither is protected from termination.
         fake.on_action("ec2", "DescribeFleets", testing::ec2_set_xml("DescribeFleets", "fleetSet", {}));
         fake.on_action("ec2", "DescribeSpotFleetRequests",
                        testing::ec2_set_xml("DescribeSpotFleetRequests", "spotFleetRequestConfigSet", {}));
         fake.on_action("ec2", "DescribeInstanceAttribute",
                        "<DescribeInstanceAttributeResponse><disableApiTermination><value>false</value>"
                        "</disableApiTermination></DescribeInstanceAttributeResponse>");
         fake.on_action("monitoring", "GetMetricStatistics", [](const testing::FakeAwsCall& call) {
           for (const auto& [key, value] : call.params)
             if (value == "i-refused") return testing::FakeAws::error(403, "AccessDenied", "not allowed", true);
           return testing::FakeResponse::text(200, testing::metric_statistics_xml({0.5}), "text/xml");
         });
       },
       "i-quiet", "1 resource(s) could not be checked: i-refused CPUUtilization, NetworkIn: ", "AccessDenied"},
      // S3 refusing one bucket's lifecycle: its rules are unknown, not present.
      {"aws_s3_no_lifecycle",
       [](testing::FakeAws& fake) {
         fake.on_s3("GET", "/", [](const testing::FakeAwsCall&) {
           return testing::xml_answer(testing::s3_buckets_xml({"empty", "locked"}, {"us-east-1", "us-east-1"}));
         });
         fake.on_s3("GET", "/empty", [](const testing::FakeAwsCall& call) {
           if (call.request.query.find("versions") != std::string::npos)
             return testing::xml_answer(testing::s3_versions_xml({}, {}));
           if (call.request.query.find("uploads") != std::string::npos)
             return testing::xml_answer(testing::s3_uploads_xml({}));
           if (call.request.query.find("website") != std::string::npos)
             return testing::FakeResponse::text(404, testing::s3_error_xml("NoSuchWebsiteConfiguration", "none"),
                                                "application/xml");
           return testing::xml_answer(testing::s3_objects_xml(0, {}));
         });
         fake.on_s3("GET", "/locked", [](const testing::FakeAwsCall& call) {
           if (call.request.query.find("lifecycle") != std::string::npos)
             return testing::FakeResponse::text(403, testing::s3_error_xml("AccessDenied", "denied"),
                                                "application/xml");
           return testing::xml_answer(testing::s3_objects_xml(1, {"k"}));
         });
         fake.on_action("monitoring", "GetMetricStatistics", [](const testing::FakeAwsCall&) {
           return testing::FakeResponse::text(200, testing::metric_statistics_xml({}), "text/xml");
         });
       },
       "empty", "1 resource(s) could not be checked: locked lifecycle: ", "AccessDenied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    auto endpoints = aws_endpoints();
    regions_answer();
    set_all_rules("aws_local:dev", "aws", false);
    set_rule("aws_local:dev", c.rule, true);
    c.script(fake_);
    auto findings = scan(profile("dev"), endpoints);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].id, c.judged);
    auto meta = json::parse(*store::get_scan_history(pool())[0].scan_meta);
    EXPECT_EQ(meta["scan_checks_failed"], 1);
    ASSERT_EQ(meta["scan_check_failures"].size(), 1u);
    const auto& failure = meta["scan_check_failures"][0];
    EXPECT_EQ(failure["provider"], "aws");
    EXPECT_EQ(failure["account"], "dev");
    EXPECT_EQ(failure["check"], c.rule);
    EXPECT_THAT(failure["text"].get<std::string>(), ::testing::StartsWith(c.text));
    EXPECT_THAT(failure["text"].get<std::string>(), HasSubstr(c.code));
  }
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=aws account=dev res_type=ec2_idle"));
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=aws account=dev res_type=s3_lifecycle"));
}

TEST_F(RunScanTest, ScanMetaIsCompactWithKeysInByteOrder) {
  auto endpoints = aws_endpoints();
  regions_answer();
  set_all_rules("aws_local:dev", "aws", false);
  set_rule("aws_local:dev", "aws_eip_unused", true);
  fake_.on_action("ec2", "DescribeAddresses",
                  "<DescribeAddressesResponse><addressesSet><item><allocationId>eipalloc-1</allocationId>"
                  "<publicIp>192.0.2.1</publicIp></item></addressesSet></DescribeAddressesResponse>");
  fake_.on_action("ec2", "DescribeAddressesAttribute",
                  "<DescribeAddressesAttributeResponse><addressSet/></DescribeAddressesAttributeResponse>");
  ScanRequest request = profile("dev");
  request.selected_accounts->push_back("aws_local:dev");  // named twice, scanned once
  request.include_ai_runtime = true;
  request.kube_context = "ctx";
  scan(request, endpoints);
  std::string meta = *store::get_scan_history(pool())[0].scan_meta;
  meta = std::regex_replace(meta, std::regex(R"j("duration_ms":\d+)j"), R"j("duration_ms":0)j");
  EXPECT_EQ(meta,
            R"j({"ai_runtime":{"included":true,"probe":"nvidia-smi"},"duration_ms":0,)j"
            R"j("kubernetes":{"context":"ctx","included":false,"kubeconfig_path":null},)j"
            R"j("resource_attribution":{"AWS|us-east-1|Elastic IP|192.0.2.1|DELETE":)j"
            R"j({"account_id":"aws_local:dev","account_name":"AWS (dev)"}},)j"
            R"j("scan_check_failures":[{"account":"local","check":"gpu_runtime","count":null,)j"
            R"j("provider":"ai-runtime","text":"could not be checked: GPU probe failed for both nvidia-smi )j"
            R"j(and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file or directory (os error 2); )j"
            R"j(rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)"}],)j"
            R"j("scan_checks_attempted":3,"scan_checks_failed":1,"scan_checks_succeeded":2,)j"
            R"j("scan_error_buckets":{"unknown":1},"scan_error_taxonomy_version":"v1",)j"
            R"j("scanned_accounts":["AWS (dev)","AI Runtime (local GPU)"],)j"
            R"j("unread_accounts":["AI Runtime (local GPU)"]})j");
}

TEST_F(RunScanTest, APersistentVolumesDiskIsReportedOnceAndForReview) {
  auto endpoints = aws_endpoints();
  regions_answer();
  fake_.on_action("ec2", "DescribeVolumes",
                  testing::ec2_set_xml("DescribeVolumes", "volumeSet",
                                       {testing::ec2_volume("vol-pv", "available", "",
                                                            "<tagSet><item><key>kubernetes.io/created-for/pv/name"
                                                            "</key><value>pv-1</value></item></tagSet>")}));
  // Never the unattached-volume rule's DELETE: the orphan-volume rule alone reports it, for
  // review, whether the other rule runs or not.
  for (bool unattached_rule : {true, false}) {
    set_all_rules("aws_local:dev", "aws", false);
    set_rule("aws_local:dev", "aws_ebs_unattached", unattached_rule);
    set_rule("aws_local:dev", "aws_eks_orphan_pv", true);
    std::vector<std::string> found;
    for (const auto& f : scan(profile("dev"), endpoints))
      found.push_back(f.resource_type + " " + f.id + " " + f.action_type);
    EXPECT_EQ(found, std::vector<std::string>{"K8s Orphan PV (EKS) vol-pv REVIEW"}) << unattached_rule;
  }
}

TEST_F(RunScanTest, EksStepsAreGatedByTheirWholeRuleIds) {
  auto endpoints = aws_endpoints();
  regions_answer();
  struct Case {
    std::vector<std::string> enabled;
    std::vector<std::string> announced;  // after the credential check
  };
  const std::vector<Case> cases{
      {{"aws_eks_orphan_pv"}, {"AWS dev: Scanning EKS Orphan PV Volumes..."}},
      {{"aws_eks_nodegroup_floor_risk"}, {"AWS dev: Reviewing EKS NodeGroup Floor Risk..."}},
      {{"aws_eks_requests_limits_drift"}, {"AWS dev: Detecting EKS Requests/Limits Drift..."}},
      {{"aws_eks_nodegroup_floor_ris", "aws_eks_requests_limits_drif", "aws_eks_orphan"}, {}},
      {{"aws_eks_node_idle", "aws_eks_orphan_eni", "aws_eks_owner_gap"},
       {"AWS dev: Reviewing EKS Node Baseline...", "AWS dev: Scanning EKS Orphan ENIs...",
        "AWS dev: Auditing EKS Ownership Tags..."}},
  };
  for (const auto& c : cases) {
    set_all_rules("aws_local:dev", "aws", false);
    for (const auto& rule : c.enabled) set_rule("aws_local:dev", rule, true);
    std::size_t before = events().size();
    scan(profile("dev"), endpoints);  // unscripted listings fail their steps; the scan goes on
    auto all = messages();
    std::vector<std::string> announced(all.begin() + static_cast<std::ptrdiff_t>(before) + 2, all.end() - 1);
    EXPECT_EQ(announced, c.announced) << c.enabled.front();
    for (const auto& rule : c.enabled) set_rule("aws_local:dev", rule, false);
  }
}

TEST_F(RunScanTest, RefusedEksInterfaceListingFailsOnlyItsStep) {
  auto endpoints = aws_endpoints();
  regions_answer();
  set_all_rules("aws_local:dev", "aws", false);
  for (const char* rule : {"aws_ec2_idle", "aws_eks_node_idle", "aws_eks_orphan_eni", "aws_eks_owner_gap",
                           "aws_eks_requests_limits_drift"})
    set_rule("aws_local:dev", rule, true);
  // One untagged-by-owner EKS node with a quiet CPU: an idle node and an ownership gap for the EKS
  // checks; the idle-instance check leaves it to its node group, which would replace it.
  fake_.on_action("ec2", "DescribeInstances",
                  "<DescribeInstancesResponse><reservationSet><item><instancesSet><item><instanceId>i-node</instanceId>"
                  "<instanceType>m5.large</instanceType><tagSet><item><key>eks:cluster-name</key><value>prod</value>"
                  "</item></tagSet></item></instancesSet></item></reservationSet></DescribeInstancesResponse>");
  fake_.on_action("monitoring", "GetMetricStatistics", testing::metric_statistics_xml({0.5}));
  fake_.on_action("ec2", "DescribeNetworkInterfaces", [](const testing::FakeAwsCall&) {
    return testing::FakeAws::error(403, "UnauthorizedOperation", "You are not authorized", true);
  });
  auto findings = scan(profile("dev"), endpoints);
  std::vector<std::string> found;
  for (const auto& f : findings) found.push_back(f.resource_type + " " + f.id);
  EXPECT_EQ(found, (std::vector<std::string>{"K8s Node (EKS) i-node", "K8s Ownership Gap (EKS) i-node"}));
  EXPECT_EQ(store::get_scan_results(pool()).size(), 2u);   // one id, two findings, both kept
  EXPECT_EQ(fake_.calls("DescribeInstances").size(), 4u);  // the drift step ran after the failure
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=aws account=dev res_type=eks_orphan_eni "
                                    "api=ec2:DescribeNetworkInterfaces stage="));
  EXPECT_THAT(*store::get_scan_history(pool())[0].scan_meta,
              HasSubstr(R"j("scan_checks_attempted":6,"scan_checks_failed":1,"scan_checks_succeeded":5)j"));
}

}  // namespace
}  // namespace veydrin::scan
