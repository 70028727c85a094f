// Checks against independent peers: the scanner against a local moto server holding resources
// made by boto3, and our SigV4 signer against botocore's. Skipped where Python lacks them.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/json/value.h"
#include "core/providers/aws/checks.h"
#include "moto_server.h"
#include "tests/support/child_process.h"

namespace veydrin::aws {
namespace {

using namespace std::chrono_literals;

const std::string kScriptDir = VEYDRIN_AWS_TEST_DIR;

bool python_has(const std::string& modules) {
  return testing::run_program({"python3", "-c", "import " + modules}).exit_code == 0;
}

const WastedResource* find(const std::vector<WastedResource>& findings, const std::string& id) {
  auto it = std::find_if(findings.begin(), findings.end(), [&](const auto& f) { return f.id == id; });
  return it == findings.end() ? nullptr : &*it;
}

TEST(SigV4Oracle, MatchesBotocoreOnATableOfRequests) {
  if (!python_has("botocore")) GTEST_SKIP() << "skipped: botocore is not installed";
  struct Case {
    std::string method, url, body, service;
    net::Headers headers;
    bool s3;
    std::string token;
  } cases[] = {
      {"POST",
       "https://ec2.us-east-1.amazonaws.com/",
       "Action=DescribeVolumes&Version=2016-11-15&Filter.1.Name=status",
       "ec2",
       {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}},
       false,
       ""},
      {"POST",
       "http://127.0.0.1:4566/",
       "Action=GetMetricStatistics&Dimensions.member.1.Value=i-1%2Fx",
       "monitoring",
       {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}},
       false,
       "session/token+="},
      {"GET",
       "https://s3.eu-west-1.amazonaws.com/my-bucket?list-type=2&max-keys=1&prefix=a%20b%2Fc",
       "",
       "s3",
       {},
       true,
       ""},
      {"GET", "http://127.0.0.1:9000/bucket?lifecycle", "", "s3", {}, true, ""},
      // S3-compatible stores: a port, a path prefix and empty-valued sub-resources.
      {"GET", "http://127.0.0.1:7480/data/", "", "s3", {}, true, ""},
      {"GET", "http://127.0.0.1:7480/data/b%20b?versions&max-keys=200", "", "s3", {}, true, ""},
      {"GET", "https://localhost:8443/s3/bucket?uploads&max-uploads=100", "", "s3", {}, true, ""},
      {"GET", "http://127.0.0.1:9000/bucket?list-type=2&max-keys=1", "", "s3", {}, true, ""},
      {"PUT",
       "https://s3.us-east-1.amazonaws.com/bucket/dir/file%20name%2B1.txt",
       "hello",
       "s3",
       {{"Content-Type", "text/plain"}, {"X-Amz-Meta-Note", "  two   spaces "}},
       true,
       "tok"},
      {"GET", "https://example.amazonaws.com/a%20b/c?z=1&a=2&a=1&empty=", "", "service", {}, false, ""},
      {"GET", "https://example.amazonaws.com/caf%C3%A9?q=%E2%9C%93", "", "service", {}, false, ""},
  };
  const auto when = std::chrono::system_clock::from_time_t(1709251200);
  json::Value table = json::Value::array();
  std::vector<std::string> ours;
  for (const auto& c : cases) {
    net::Request request{.method = c.method, .url = c.url, .headers = c.headers, .body = c.body};
    net::sign::sign_sigv4(request, {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", c.token},
                          {"eu-west-1", c.service, c.s3}, when);
    json::Value headers = json::Value::array();
    for (const auto& h : request.headers)
      if (h.name != "Authorization") headers.push_back({h.name, h.value});
    ours.push_back(*net::find_header(request.headers, "Authorization"));
    table.push_back({{"method", c.method},
                     {"url", c.url},
                     {"body", c.body},
                     {"service", c.service},
                     {"region", "eu-west-1"},
                     {"s3", c.s3},
                     {"access_key", "AKIDEXAMPLE"},
                     {"secret_key", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"},
                     {"token", c.token},
                     {"amz_date", net::sign::amz_date(when)},
                     {"headers", headers}});
  }
  auto run = testing::run_program({"python3", kScriptDir + "/sigv4_oracle.py"}, json::dump(table));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  json::Value theirs = json::parse(run.out);
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i].get<std::string>()) << cases[i].url;
}

class MotoScan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!python_has("moto, boto3")) GTEST_SKIP() << "skipped: moto or boto3 is not installed";
    port_ = testing::free_loopback_port();
    server_ = std::make_unique<testing::BackgroundProcess>(
        std::vector<std::string>{"moto_server", "-H", "127.0.0.1", "-p", std::to_string(port_)});
    if (!server_->started()) GTEST_SKIP() << "skipped: moto_server cannot be started";
    ASSERT_TRUE(testing::wait_for_port(port_, 120s)) << "moto_server did not start";
    endpoint_ = "http://127.0.0.1:" + std::to_string(port_);
    auto fixture = testing::run_program({"python3", kScriptDir + "/moto_fixture.py", endpoint_});
    ASSERT_EQ(fixture.exit_code, 0) << fixture.err;
    ids_ = json::parse(fixture.out);
  }

  // `days_later`: the scanner's clock runs that many days ahead, so what the fixture made is old.
  Scanner scanner(ScanPolicy policy = {2.0, 5.0, 7}, int days_later = 0) {
    AwsSettings settings;
    settings.credentials = net::sign::Credentials{"testing", "testing", ""};
    settings.region = "us-east-1";
    for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "autoscaling"})
      settings.endpoints[prefix] = endpoint_;
    if (days_later != 0)
      settings.clock = [days_later] { return std::chrono::system_clock::now() + std::chrono::days(days_later); };
    return Scanner::create(load_aws_config(settings, env::Environment{}), {}, policy);
  }
  std::string id(const char* key) { return ids_[key].get<std::string>(); }

  int port_ = 0;
  std::unique_ptr<testing::BackgroundProcess> server_;
  std::string endpoint_;
  json::Value ids_;
};

TEST_F(MotoScan, FindsTheResourcesBoto3Made) {
  Scanner s = scanner();

  // Made just now: within the look-back window, so left alone until a window later.
  EXPECT_FALSE(find(judged(scan_ebs_volumes(s)), id("loose_gp2")));
  auto volumes = judged(scan_ebs_volumes(scanner({2.0, 5.0, -1})));
  ASSERT_TRUE(find(volumes, id("loose_gp2")));
  EXPECT_EQ(find(volumes, id("loose_gp2"))->details, "100 GB (gp2)");
  EXPECT_DOUBLE_EQ(find(volumes, id("loose_gp2"))->estimated_monthly_cost, 10.0);
  ASSERT_TRUE(find(volumes, id("loose_st1")));
  EXPECT_DOUBLE_EQ(find(volumes, id("loose_st1"))->estimated_monthly_cost, 40.0);
  EXPECT_FALSE(find(volumes, id("attached")));

  // The peer does not serve DescribeLockedSnapshots: without the locks nothing proves a snapshot
  // unused, so the check fails rather than call one deletable.
  EXPECT_THROW(scan_snapshots(s, -1), net::Error);

  auto quiet_or_unmeasured = scan_underutilized_ebs(s);
  // The instances' root volumes have no datapoint at the peer: unknown, never idle.
  EXPECT_EQ(quiet_or_unmeasured.unjudged.size(), 4u);
  for (const auto& u : quiet_or_unmeasured.unjudged) {
    EXPECT_EQ(u.reason, "no datapoint in the last 7 day(s)");
    EXPECT_FALSE(u.request.starts_with(id("attached"))) << u.request;
  }
  const auto& quiet = quiet_or_unmeasured.found;
  ASSERT_TRUE(find(quiet, id("attached")));
  EXPECT_EQ(find(quiet, id("attached"))->details, "Low IOPS (Attached but Idle, 50GB)");

  // Launched just now: its figures cover a sliver of the window, so it is left alone, unrecorded.
  auto idle = judged(scan_idle_instances(s));
  EXPECT_FALSE(find(idle, id("idle")));
  EXPECT_FALSE(find(idle, id("oversized")));
  EXPECT_FALSE(find(idle, id("nano")));
  EXPECT_FALSE(find(idle, id("stopped")));

  auto oversized = judged(scan_oversized_instances(s));
  ASSERT_EQ(oversized.size(), 1u);
  EXPECT_EQ(oversized[0].id, id("oversized"));
  EXPECT_EQ(oversized[0].details, "Low Utilization (Max CPU: 10.0%, idle threshold: 2.0%). Suggest Downgrade.");
  EXPECT_DOUBLE_EQ(oversized[0].estimated_monthly_cost, 75.0);

  // Half a year on, the images a launch template and a launch configuration name are still in use;
  // the other one is old.
  auto images = judged(scan_old_amis(scanner({2.0, 5.0, 7}, 200)));
  ASSERT_TRUE(find(images, id("unused_image")));
  EXPECT_EQ(find(images, id("unused_image"))->action_type, "DELETE");
  EXPECT_FALSE(find(images, id("template_image")));
  EXPECT_FALSE(find(images, id("configuration_image")));

  auto metrics = collect_ec2_metrics(s);
  EXPECT_EQ(metrics.size(), 3u);  // the stopped instance is not listed
  for (const auto& m : metrics) {
    if (m.id == id("oversized")) {
      EXPECT_EQ(m.network_in_mb, 50.0);
    }
  }
}

}  // namespace
}  // namespace veydrin::aws
