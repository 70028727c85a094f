// The Baidu AI Cloud checks against a fake of its regional hosts that checks bce-auth-v1.
// Follows the provider's Go SDK models (bce-sdk-go: bcc /v2/instance and /v2/volume, eip /v1/eip, blb /v1/blb, bos
// JSON).
#include "core/providers/baidu/baidu_scanner.h"

#include <gtest/gtest.h>

#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"
#include "tests/support/signed_fake.h"

namespace veydrin::baidu {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::json_answer;

constexpr const char* kDenied = R"({"requestId":"r1","code":"AccessDenied","message":"Access denied."})";

struct BaiduFake {
  testing::FakeKeys keys;
  testing::SignedFake fake{{"*.bj.baidubce.com", "*.bos.bj.baidubce.com", "*.bos.gz.baidubce.com"},
                           [this](const FakeRequest& r) { return testing::bce_refusal(r, keys); }};

  std::int64_t lookback_days = 0;

  BaiduScanner scanner(std::string region = "bj", std::string secret = "") const {
    BaiduSettings settings;
    settings.client = fake.client();
    settings.lookback_days = lookback_days;
    settings.seams.clock = [] { return std::int64_t{1'700'000'000}; };
    return BaiduScanner(keys.access_key, secret.empty() ? keys.secret_key : secret, std::move(region), settings);
  }
};

std::vector<std::string> ids(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + "|" + f.region + "|" + f.details);
  return out;
}

TEST(BaiduScanner, ListChecksReadEveryPageAndJudgeByExactStatus) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/instance" && r.query.empty())
          return json_answer(R"({"marker":"","maxKeys":1000,"instances":[{"id":"i-1","name":"web","status":"Stopped"},
            {"id":"i-2","status":"STOPPED"}],"isTruncated":true,"nextMarker":"i-2"})");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/instance" && r.query == "marker=i-2")
          return json_answer(R"({"instances":[{"name":"no-id","status":"Stopped"}],"isTruncated":false})");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/volume")
          return json_answer(R"({"volumes":[{"id":"v-1","diskSizeInGB":100,"status":"Available"},
            {"id":"v-2","diskSizeInGB":100.5,"status":"Available"},{"id":"v-3","diskSizeInGB":"7","status":"Available"},
            {"id":"v-4","diskSizeInGB":5,"status":"AVAILABLE"},7],"isTruncated":false})");
        if (host == "eip.bj.baidubce.com" && r.path == "/v1/eip")
          return json_answer(R"({"eipList":[{"eip":"203.0.113.7","status":"available"},{"status":"available"},
            {"eip":"203.0.113.8","status":"binded"}]})");
        // BLB: /v1/blb lists the balancers (blbList); listeners and backend servers are asked per
        // balancer. lb-1 has no listener, lb-2 serves, lb-3 has no backend, lb-4 is paused,
        // lb-5's lists are refused.
        if (host == "blb.bj.baidubce.com" && r.path == "/v1/blb")
          return json_answer(R"({"blbList":[
            {"blbId":"lb-1","name":"a","status":"available","address":"192.168.0.2"},
            {"blbId":"lb-2","name":"b","status":"available"},{"blbId":"lb-3","name":"c","status":"available"},
            {"blbId":"lb-4","name":"d","status":"paused"},{"blbId":"lb-5","name":"e","status":"available"},
            {"blbId":"../x","status":"available"}],"isTruncated":false})");
        if (host == "blb.bj.baidubce.com" && r.path.starts_with("/v1/blb/lb-5/")) return json_answer(kDenied, 403);
        if (host == "blb.bj.baidubce.com" && r.path.ends_with("/listener"))
          return json_answer(
              r.path == "/v1/blb/lb-1/listener"
                  ? R"({"listenerList":[],"isTruncated":false})"
                  : R"({"listenerList":[{"listenerPort":80,"listenerType":"TCP"}],"isTruncated":false})");
        if (host == "blb.bj.baidubce.com" && r.path.ends_with("/backendserver"))
          return json_answer(r.path == "/v1/blb/lb-3/backendserver"
                                 ? R"({"backendServerList":[],"isTruncated":false})"
                                 : R"({"backendServerList":[{"instanceId":"i-1","weight":50}],"isTruncated":false})");
        return json_answer("{}", 404);
      },
      kDenied);
  auto scanner = baidu.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(scanner.scan_bcc().found), (V{"i-1|bj|Stopped: web", "|bj|Stopped: no-id"}));
  auto disks = scanner.scan_cds().found;
  EXPECT_EQ(ids(disks), (V{"v-1|bj|Unattached 100GB", "v-2|bj|Unattached 0GB", "v-3|bj|Unattached 0GB"}));
  EXPECT_DOUBLE_EQ(disks[0].estimated_monthly_cost, 40.0);
  EXPECT_EQ(ids(scanner.scan_eips().found), (V{"203.0.113.7|bj|Unbound: 203.0.113.7", "|bj|Unbound: "}));
  const auto balancers = scanner.scan_blb();
  EXPECT_EQ(ids(balancers.found), (V{"lb-1|bj|Idle Load Balancer: a", "lb-3|bj|Idle Load Balancer: c"}));
  const auto unjudged = testing::unjudged_lines(balancers.unjudged);
  ASSERT_EQ(unjudged.size(), 2u);
  EXPECT_TRUE(unjudged[0].starts_with("lb-5 listeners and backends: ")) << unjudged[0];
  EXPECT_EQ(unjudged[1], "balancer skipped: its id cannot be part of a path");
  EXPECT_TRUE(baidu.fake.refusals().empty());
  // The signed host, the URL's host and the Host header agree; an empty query sends no "?".
  auto targets = baidu.fake.targets();
  EXPECT_EQ(targets[0], "bcc.bj.baidubce.com /v2/instance");
  EXPECT_EQ(targets[1], "bcc.bj.baidubce.com /v2/instance?marker=i-2");
}

// One resource per state and member bce-sdk-go's models name for use or passage (VolumeStatus,
// attachments, isSystemVolume, enableDeleteProtection; InstanceStatus and deletionProtection; the
// EIP's status, instanceId and deleteProtect; BLBStatus and allowDelete): none is advised for
// deletion, beside the one that is truly unused in each list.
TEST(BaiduScanner, OnlyProvenUnusedResourcesAreAdvisedForDeletion) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/instance") {
          std::string list;
          for (const char* status : {"Running", "Starting", "Stopping", "Scaling", "Expired", "Error",
                                     "SnapshotProcessing", "ImageProcessing", "Recycled", "Deleted"})
            list += std::string(R"({"id":"i-)") + status + R"(","status":")" + status + R"("},)";
          return json_answer(R"({"instances":[)" + list +
                             R"({"id":"i-protected","status":"Stopped","deletionProtection":1},
            {"id":"i-off","name":"n","status":"Stopped","deletionProtection":0}]})");
        }
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/volume") {
          std::string list;
          for (const char* status : {"InUse", "Attaching", "Detaching", "Creating", "Scaling", "SnapshotProcessing",
                                     "ImageProcessing", "Recharging", "Expired", "NotAvailable", "Error", "Deleting"})
            list += std::string(R"({"id":"v-)") + status + R"(","diskSizeInGB":5,"status":")" + status + R"("},)";
          return json_answer(R"({"volumes":[)" + list + R"(
            {"id":"v-attached","status":"Available","attachments":[{"volumeId":"v","instanceId":"i-1","device":"/dev/vdb"}]},
            {"id":"v-system","status":"Available","isSystemVolume":true},
            {"id":"v-protected","status":"Available","enableDeleteProtection":true},
            {"id":"v-free","diskSizeInGB":5,"status":"Available","attachments":[],"isSystemVolume":false}]})");
        }
        if (host == "eip.bj.baidubce.com")
          return json_answer(R"({"eipList":[
            {"eip":"e-binded","status":"binded","instanceType":"BCC","instanceId":"i-1"},
            {"eip":"e-binding","status":"binding"},{"eip":"e-unbinding","status":"unbinding"},
            {"eip":"e-creating","status":"creating"},{"eip":"e-updating","status":"updating"},
            {"eip":"e-paused","status":"paused"},{"eip":"e-unavailable","status":"unavailable"},
            {"eip":"e-named","status":"available","instanceId":"i-2"},
            {"eip":"e-protected","status":"available","deleteProtect":true},
            {"eip":"e-free","status":"available","instanceId":"","deleteProtect":false}]})");
        if (host == "blb.bj.baidubce.com" && r.path == "/v1/blb")
          return json_answer(R"({"blbList":[{"blbId":"lb-creating","status":"creating"},
            {"blbId":"lb-updating","status":"updating"},{"blbId":"lb-paused","status":"paused"},
            {"blbId":"lb-unavailable","status":"unavailable"},
            {"blbId":"lb-owned","status":"available","allowDelete":false},
            {"blbId":"lb-free","name":"f","status":"available","allowDelete":true}]})");
        if (host == "blb.bj.baidubce.com" && r.path.ends_with("/listener"))
          return json_answer(R"({"listenerList":[],"isTruncated":false})");
        if (host == "blb.bj.baidubce.com" && r.path.ends_with("/backendserver"))
          return json_answer(R"({"backendServerList":[],"isTruncated":false})");
        return json_answer("{}", 404);
      },
      kDenied);
  auto scanner = baidu.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(scanner.scan_bcc().found), V{"i-off|bj|Stopped: n"});
  EXPECT_EQ(ids(scanner.scan_cds().found), V{"v-free|bj|Unattached 5GB"});
  EXPECT_EQ(ids(scanner.scan_eips().found), V{"e-free|bj|Unbound: e-free"});
  EXPECT_EQ(ids(scanner.scan_blb().found), V{"lb-free|bj|Idle Load Balancer: f"});
}

// One resource per member the proof tables mark, beside the one truly unused resource.
TEST(BaiduProof, ProtectedPrepaidOrServingResourcesAreNotAdvisedForDeletion) {
  testing::ProofRun bcc("tests/core/providers/baidu/proof/bd_bcc_idle.proof.md");
  testing::ProofRun cds("tests/core/providers/baidu/proof/bd_cds_orphan.proof.md");
  testing::ProofRun eip("tests/core/providers/baidu/proof/bd_eip_unused.proof.md");
  testing::ProofRun blb("tests/core/providers/baidu/proof/bd_blb_idle.proof.md");
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/instance")
          return json_answer(R"({"instances":[{"id":"i-starting","status":"Starting","paymentTiming":"Postpaid"},
            {"id":"i-prepaid","name":"p","status":"Stopped","paymentTiming":"Prepaid","expireTime":"2024-09-01T00:00:00Z"},
            {"id":"i-protected","status":"Stopped","paymentTiming":"Postpaid","deletionProtection":1},
            {"id":"i-free","name":"n","status":"Stopped","paymentTiming":"Postpaid","deletionProtection":0}],
            "isTruncated":false})");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/volume")
          return json_answer(R"({"volumes":[{"id":"v-attaching","status":"Attaching","diskSizeInGB":5},
            {"id":"v-prepaid","status":"Available","paymentTiming":"Prepaid","diskSizeInGB":5},
            {"id":"v-attached","status":"Available","attachments":[{"volumeId":"v","instanceId":"i-1","device":"/dev/vdb"}]},
            {"id":"v-system","status":"Available","isSystemVolume":true},
            {"id":"v-protected","status":"Available","enableDeleteProtection":true},
            {"id":"v-free","status":"Available","paymentTiming":"Postpaid","attachments":[],"isSystemVolume":false,
             "enableDeleteProtection":false,"diskSizeInGB":5}],"isTruncated":false})");
        if (host == "eip.bj.baidubce.com")
          return json_answer(R"({"eipList":[{"eip":"e-binding","status":"binding"},
            {"eip":"e-named","status":"available","instanceId":"i-2","instanceType":"BCC"},
            {"eip":"e-prepaid","status":"available","paymentTiming":"Prepaid","expireTime":"2024-10-01T00:00:00Z"},
            {"eip":"e-protected","status":"available","deleteProtect":true},
            {"eip":"e-free","status":"available","paymentTiming":"Postpaid","instanceId":"","deleteProtect":false}],
            "isTruncated":false})");
        if (host == "blb.bj.baidubce.com" && r.path == "/v1/blb")
          return json_answer(R"({"blbList":[{"blbId":"lb-creating","status":"creating"},
            {"blbId":"lb-owned","status":"available","allowDelete":false},
            {"blbId":"lb-serving","status":"available","allowDelete":true},
            {"blbId":"lb-backed","status":"available","allowDelete":true},
            {"blbId":"lb-free","name":"f","status":"available","allowDelete":true}],"isTruncated":false})");
        const bool serving = r.path.starts_with("/v1/blb/lb-serving/") || r.path.starts_with("/v1/blb/lb-backed/");
        if (host == "blb.bj.baidubce.com" && r.path.ends_with("/listener"))
          return json_answer(serving
                                 ? R"({"listenerList":[{"listenerPort":80,"listenerType":"TCP"}],"isTruncated":false})"
                                 : R"({"listenerList":[],"isTruncated":false})");
        if (host == "blb.bj.baidubce.com" && r.path.ends_with("/backendserver"))
          return json_answer(serving ? R"({"backendServerList":[{"instanceId":"i-1","weight":50}],"isTruncated":false})"
                                     : R"({"backendServerList":[],"isTruncated":false})");
        return json_answer("{}", 404);
      },
      kDenied);
  auto scanner = baidu.scanner();
  const auto instances = scanner.scan_bcc();
  bcc.judge(instances, {"i-starting", "i-prepaid", "i-protected", "i-free"});
  // What the code did before: a prepaid instance, disk or address was advised for deletion.
  EXPECT_EQ(ids(instances.found),
            (std::vector<std::string>{"i-prepaid|bj|Stopped: p (prepaid until 2024-09-01T00:00:00Z)",
                                      "i-free|bj|Stopped: n"}));
  cds.judge(scanner.scan_cds(), {"v-attaching", "v-prepaid", "v-attached", "v-system", "v-protected", "v-free"});
  eip.judge(scanner.scan_eips(), {"e-binding", "e-named", "e-prepaid", "e-protected", "e-free"});
  blb.judge(scanner.scan_blb(), {"lb-creating", "lb-owned", "lb-serving", "lb-backed", "lb-free"});
  // An answer without its list fails the check.
  baidu.fake.serve([](const FakeRequest&) { return json_answer(R"({"isTruncated":false})"); }, kDenied);
  try {
    baidu.scanner().scan_eips();
    FAIL() << "an answer without its list must fail the check";
  } catch (const net::Error& e) {
    EXPECT_STREQ(e.what(), "response error: Baidu /v1/eip: the answer names no eipList list");
  }
}

TEST(BaiduScanner, RefusalsFailTheCheckWithTheProvidersCode) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "eip.bj.baidubce.com") return json_answer(R"({"code":"InternalError","message":"later"})");
        if (host == "bcc.bj.baidubce.com") return FakeResponse::text(200, "<html>not json</html>");
        return json_answer(kDenied, 403);
      },
      kDenied);
  // A refused key, an error body inside a 2xx answer, a 2xx answer that is no JSON.
  try {
    baidu.scanner("bj", "wrong-secret").scan_cds();
    FAIL() << "a refused key must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
    EXPECT_NE(std::string(e.what()).find("(403)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(baidu.fake.refusals().size(), 1u);
  EXPECT_THROW(baidu.scanner().scan_eips(), net::Error);
  EXPECT_THROW(baidu.scanner().scan_bcc(), net::Error);
  EXPECT_THROW(baidu.scanner().scan_bos(), net::Error);
  // A region that cannot be part of a host name sends nothing.
  const auto before = baidu.fake.server().request_count();
  EXPECT_THROW(baidu.scanner("bj.evil.example/").scan_bcc(), std::runtime_error);
  EXPECT_EQ(baidu.fake.server().request_count(), before);
  // `scan` keeps going past failures.
  EXPECT_TRUE(baidu.scanner().scan().empty());
}

// BOS ListBuckets answers JSON.
constexpr const char* kListing = R"({"owner":{"id":"o","displayName":"o"},"buckets":[
  {"name":"empty-one","location":"bj","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"full","location":" ","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"managed","location":"bj","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"   ","location":"bj","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"Bad_Name","location":"bj","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"south","location":"gz","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"retry","location":"bj","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"gone","location":"bj","creationDate":"2023-01-01T00:00:00Z"},
  {"name":"history","location":"bj","creationDate":"2023-01-01T00:00:00Z"}]})";

TEST(BaiduScanner, BucketsAreJudgedAtTheirOwnHosts) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        auto listing = [](int keys) {
          return json_answer(R"({"name":"b","prefix":"","marker":"","maxKeys":1,"isTruncated":false,"contents":[)" +
                             std::string(keys ? R"({"key":"a","lastModified":"2024-01-01T00:00:00Z","eTag":"e",)"
                                                R"("size":5,"storageClass":"STANDARD","owner":{"id":"o"}})"
                                              : "") +
                             "]}");
        };
        if (host == "bos.bj.baidubce.com") return json_answer(kListing);
        // ListMultipartUploadsResult: no upload in progress anywhere.
        if (r.query == "maxUploads=1&uploads" || r.query == "uploads&maxUploads=1")
          return json_answer(R"({"bucket":"b","keyMarker":"","maxUploads":1,"isTruncated":false,"uploads":[]})");
        // ListBucketReplication and GetBucketLogging: no bucket replicates or logs anywhere.
        if (r.query == "replication&list" || r.query == "list&replication")
          return json_answer(R"({"code":"NoReplicationConfiguration","message":"m","requestId":"r"})", 404);
        if (r.query == "logging") return json_answer(R"({"status":"disabled"})");
        // GetBucketStaticWebsite: no bucket is a website.
        if (r.query == "website")
          return json_answer(R"({"code":"NoSuchBucketStaticWebSiteConfig","message":"m","requestId":"r"})", 404);
        // Versions list like objects; "history" holds only an old version.
        if (r.query == "versions&maxKeys=1") return listing(host.starts_with("history.") ? 1 : 0);
        if (r.query == "lifecycle") {
          if (host.starts_with("managed.")) return json_answer(R"({"rule":[{"id":"r"}]})");
          if (host.starts_with("gone.")) return json_answer(R"({"code":"NoSuchBucket","message":"gone"})", 404);
          return json_answer(R"({"code":"NoSuchLifecycleConfiguration","message":"none"})", 404);
        }
        if (host.starts_with("empty-one.") || host.starts_with("history.")) return listing(0);
        if (host.starts_with("retry.bos.bj.") && r.query == "maxKeys=1") return json_answer(kDenied, 403);
        return listing(1);
      },
      kDenied);
  const auto result = baidu.scanner().scan_bos();
  const auto& findings = result.found;
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(findings), (V{"empty-one|bj|Empty bucket (0 objects).",
                              "full|bj|No lifecycle policy configured. Suggest archiving cold data.",
                              "south|gz|No lifecycle policy configured. Suggest archiving cold data.",
                              "retry|bj|No lifecycle policy configured. Suggest archiving cold data.",
                              "history|bj|No lifecycle policy configured. Suggest archiving cold data."}));
  EXPECT_EQ(findings[0].resource_type, "BOS Bucket");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 1.0);
  EXPECT_EQ(findings[1].action_type, "ARCHIVE");
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            (V{"bucket skipped: its name cannot be part of a host name", "retry objects: HTTP 403 AccessDenied",
               "gone lifecycle: no readable answer"}));
  EXPECT_TRUE(baidu.fake.refusals().empty()) << baidu.fake.refusals().front();
  std::vector<std::string> targets = baidu.fake.targets();
  // An empty bucket is never asked for its lifecycle; a bucket in gz is asked in gz.
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "empty-one.bos.bj.baidubce.com /?lifecycle"), 0);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "south.bos.gz.baidubce.com /?maxKeys=1"), 1);
  // Called empty only after its versions and uploads list nothing and it is no website.
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "empty-one.bos.bj.baidubce.com /?versions&maxKeys=1"), 1);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "empty-one.bos.bj.baidubce.com /?uploads&maxUploads=1"), 1);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "empty-one.bos.bj.baidubce.com /?website"), 1);
  for (const auto& target : targets) EXPECT_EQ(target.find("Bad_Name"), std::string::npos) << target;
}

// What the code did before: a bucket made an hour before the scan was advised for deletion, and
// one without a creation time was judged as if it were old.
TEST(BaiduProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  testing::ProofRun proof("tests/core/providers/baidu/proof/bd_bos_unused.proof.md");
  BaiduFake baidu;
  baidu.lookback_days = 30;
  // One bucket per member that shows use; "source" holds an object and names the replica and the
  // log target. The clock stands at 2023-11-14T22:13:20Z.
  const std::vector<std::string> fed = {"empty",   "object",  "version", "marker", "upload",
                                        "website", "replica", "logs",    "recent"};
  std::string listing = R"({"owner":{"id":"o","displayName":"o"},"buckets":[)";
  for (const auto& bucket : fed)
    listing += R"({"name":")" + bucket + R"(","location":"bj","creationDate":")" +
               (bucket == "recent" ? "2023-11-14T21:00:00Z" : "2023-01-01T00:00:00Z") + R"("},)";
  listing += R"({"name":"source","location":"bj","creationDate":"2023-01-01T00:00:00Z"},)"
             R"({"name":"undated","location":"bj"}]})";
  baidu.fake.serve(
      [listing](const FakeRequest& r) {
        const std::string host = r.header("Host").value_or("");
        if (host == "bos.bj.baidubce.com") return json_answer(listing);
        const std::string bucket = host.substr(0, host.find('.'));
        auto contents = [](const std::string& entry) {
          return json_answer(R"({"name":"b","prefix":"","marker":"","maxKeys":1,"isTruncated":false,"contents":[)" +
                             entry + "]}");
        };
        const std::string object = R"({"key":"a","lastModified":"2023-01-01T00:00:00Z","eTag":"e","size":5,)"
                                   R"("storageClass":"STANDARD","owner":{"id":"o","displayName":"o"})";
        if (r.query == "maxKeys=1") return contents(bucket == "object" || bucket == "source" ? object + "}" : "");
        if (r.query == "versions&maxKeys=1") {
          if (bucket == "version") return contents(object + R"(,"versionId":"v1","isLatest":false})");
          if (bucket == "marker")
            return contents(R"({"key":"a","lastModified":"2023-01-01T00:00:00Z","versionId":"v2",)"
                            R"("isLatest":true,"deleteMarker":true})");
          return contents("");
        }
        if (r.query == "uploads&maxUploads=1")
          return json_answer(R"({"bucket":"b","keyMarker":"","maxUploads":1,"isTruncated":false,"uploads":[)" +
                             std::string(bucket == "upload" ? R"({"key":"k","uploadId":"u","owner":{"id":"o"},)"
                                                              R"("initiated":"2023-01-01T00:00:00Z"})"
                                                            : "") +
                             "]}");
        if (r.query == "website")
          return bucket == "website" ? json_answer(R"({"index":"index.html","notFound":"404.html"})")
                                     : json_answer(R"({"code":"NoSuchBucketStaticWebSiteConfig","message":"m"})", 404);
        if (r.query == "replication&list") {
          if (bucket != "source") return json_answer(R"({"code":"NoReplicationConfiguration","message":"m"})", 404);
          return json_answer(R"({"rules":[{"id":"r","status":"enabled","resource":["source/*"],)"
                             R"("replicateDeletes":"disabled","destination":{"bucket":"replica"},)"
                             R"("createTime":1690000000,"destRegion":"bj"}]})");
        }
        if (r.query == "logging")
          return json_answer(bucket == "source" ? R"({"status":"enabled","targetBucket":"logs","targetPrefix":"p/"})"
                                                : R"({"status":"disabled"})");
        if (r.query == "lifecycle") return json_answer(R"({"rule":[{"id":"r"}]})");
        return json_answer(kDenied, 403);
      },
      kDenied);
  const auto result = baidu.scanner().scan_bos();
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            std::vector<std::string>{"undated CreationDate: no readable time it was created"});
  proof.judge(result, fed);
  EXPECT_TRUE(baidu.fake.refusals().empty()) << baidu.fake.refusals().front();
}

}  // namespace
}  // namespace veydrin::baidu
