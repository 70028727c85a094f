// The fake answers as linodego (v2.5) describes the Linode API v4: {"data", "page", "pages",
// "results"} pages and {"errors":[{"reason"}]} refusals.
#include "core/providers/linode/linode_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::linode {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::serve;
using testing::targets;
using Findings = std::vector<WastedResource>;

// `extra` adds members, such as the `locks` the v4beta answer sends.
std::string instance(int id, const std::string& status, int memory, const std::string& lke_cluster = "null",
                     const std::string& extra = "") {
  return R"({"id":)" + std::to_string(id) + R"(,"label":"i)" + std::to_string(id) + R"(","status":")" + status +
         R"(","region":"us-east","type":"g6-standard-2","image":"linode/debian12","group":"","tags":[],)" +
         R"("specs":{"disk":81920,"memory":)" + std::to_string(memory) +
         R"(,"vcpus":2,"transfer":4000,"gpus":0},"lke_cluster_id":)" + lke_cluster + extra + "}";
}

std::string volume(int id, const std::string& status, const std::string& linode_id, int size = 20,
                   const std::string& extra = "") {
  return R"({"id":)" + std::to_string(id) + R"(,"label":"v)" + std::to_string(id) + R"(","status":")" + status +
         R"(","region":"eu-west","size":)" + std::to_string(size) + R"(,"linode_id":)" + linode_id +
         R"(,"linode_label":null,"filesystem_path":"/dev/disk/by-id/scsi-0Linode_Volume_v)" + std::to_string(id) +
         R"(","tags":[],"hardware_type":"nvme","encryption":"enabled")" + extra + "}";
}

const std::string kUnlocked = R"(,"locks":[])";

std::string address(const std::string& ip, const std::string& type, const std::string& holders) {
  return R"({"address":")" + ip + R"(","gateway":null,"subnet_mask":"255.255.255.0","prefix":24,"type":")" + type +
         R"(","public":true,"rdns":null,"region":"ap-south","reserved":true,)" + holders + "}";
}

std::string image(const std::string& id, int size, const std::string& created, bool is_public,
                  const std::string& status = "available") {
  return R"({"id":")" + id + R"(","label":"img-)" + id + R"(","description":"","type":"manual","vendor":null,)" +
         R"("created_by":"alice","size":)" + std::to_string(size) + R"(,"total_size":)" + std::to_string(size) +
         R"(,"created":")" + created + R"(","is_public":)" + (is_public ? "true" : "false") + R"(,"status":")" +
         status + R"(","deprecated":false,"expiry":null,"capabilities":[],"tags":[]})";
}

std::string bucket(const std::string& label, int size, int objects) {
  return R"({"label":")" + label +
         R"(","region":"us-east","cluster":"us-east-1","created":"2020-01-01T00:00:00","hostname":")" + label +
         R"(.us-east-1.linodeobjects.com","s3_endpoint":"us-east-1.linodeobjects.com","endpoint_type":"E1","size":)" +
         std::to_string(size) + R"(,"objects":)" + std::to_string(objects) + "}";
}

std::string list(const std::vector<std::string>& items) {
  std::string out = R"({"data":[)";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + R"(],"page":1,"pages":1,"results":)" + std::to_string(items.size()) + "}";
}

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found.
TEST(LinodeScanner, EachSingleListingCheckFindsOnlyWhatNothingUses) {
  const std::string old = days_ago(31), recent = days_ago(29);
  const std::string unheld = R"("linode_id":null,"interface_id":null,"assigned_entity":null,"vpc_nat_1_1":null)";
  const std::vector<testing::CheckCase<LinodeScanner>> cases = {
      {"ips",
       &LinodeScanner::scan_ips,
       "/v4/networking/ips",
       list(
           {address("192.0.2.1", "ipv4", unheld), address("2001:db8::1", "ipv6", unheld),
            address(
                "192.0.2.2", "ipv4",
                R"("linode_id":3,"interface_id":null,"assigned_entity":{"id":3,"type":"linode","label":"web","url":"/v4/linode/instances/3"})"),
            address(
                "192.0.2.3", "ipv4",
                R"("linode_id":null,"interface_id":null,"assigned_entity":{"id":77,"type":"nodebalancer","label":"lb","url":"/v4/nodebalancers/77"})"),
            address("192.0.2.4", "ipv4", R"("linode_id":null,"interface_id":123,"assigned_entity":null)"),
            address(
                "192.0.2.5", "ipv4",
                R"("linode_id":null,"interface_id":null,"assigned_entity":null,"vpc_nat_1_1":{"address":"10.0.0.5","subnet_id":8,"vpc_id":9})")}),
       {{"192.0.2.1", "Linode", "ap-south", "Reserved IP", "Unassigned Public IP", 2.0, "DELETE"}}},
      // Empty by its counts, which say nothing of versions or uploads in progress: for review.
      {"buckets",
       &LinodeScanner::scan_buckets,
       "/v4/object-storage/buckets",
       list({bucket("empty", 0, 0), bucket("full", 1, 1), bucket("empty-files", 0, 3)}),
       {{"empty", "Linode", "us-east", "Object Storage", "Empty Bucket", 5.0, "REVIEW"}}},
  };
  testing::expect_findings(cases);
}

// Instances and volumes are read on v4 and their locks on v4beta; images beside the instances
// deployed from them.
TEST(LinodeScanner, ChecksWithTheirCompanionListingsFindOnlyWhatNothingUses) {
  const std::string old = days_ago(31), recent = days_ago(29);
  FakeHttpServer server;
  // Statuses: running, offline, booting, rebooting, shutting_down, provisioning, deleting,
  // migrating, rebuilding, cloning, restoring, resizing; a node of a Kubernetes pool names its cluster.
  std::vector<std::string> instances = {instance(1, "offline", 2048),       instance(2, "Offline", 2048),
                                        instance(3, "running", 2048),       instance(4, "offline", 0),
                                        instance(5, "shutting_down", 2048), instance(6, "offline", 2048, "4321")};
  serve(server, "/v4/linode/instances", list(instances));
  for (auto& i : instances) i.insert(i.size() - 1, kUnlocked);
  serve(server, "/v4beta/linode/instances", list(instances));
  std::vector<std::string> volumes = {volume(5, "active", "null"),   volume(6, "active", "null", 0),
                                      volume(7, "active", "12"),     volume(8, "creating", "null"),
                                      volume(9, "resizing", "null"), volume(10, "contact_support", "null")};
  serve(server, "/v4/volumes", list(volumes));
  for (auto& v : volumes) v.insert(v.size() - 1, kUnlocked);
  serve(server, "/v4beta/volumes", list(volumes));
  // Image statuses: creating, pending_upload, available.
  serve(server, "/v4/images",
        list({image("a", 2560, old, false), image("b", 512, old, false), image("c", 10240, old, false),
              image("d", 2560, recent, false), image("e", 2560, "2020-01-01T00:00:00", false),
              image("f", 2560, "2020-01-01T00:00:00Z", true), image("g", 2560, old, false, "creating"),
              image("h", 2560, old, false, "pending_upload")}));
  LinodeScanner scanner("tok", api_options(server));
  auto found_instances = scanner.scan_instances();
  EXPECT_EQ(found_instances.found,
            (Findings{{"1", "Linode", "us-east", "Linode Instance", "Stopped: i1", 2048 / 1024.0 * 5.0, "DELETE"},
                      {"4", "Linode", "us-east", "Linode Instance", "Stopped: i4", 0.0, "DELETE"}}));
  EXPECT_TRUE(found_instances.unjudged.empty());
  auto found_volumes = scanner.scan_volumes();
  EXPECT_EQ(found_volumes.found,
            (Findings{{"5", "Linode", "eu-west", "Volume", "Unattached: v5 (20GB)", 20 * 0.1, "DELETE"},
                      {"6", "Linode", "eu-west", "Volume", "Unattached: v6 (0GB)", 0.0, "DELETE"}}));
  EXPECT_TRUE(found_volumes.unjudged.empty());
  EXPECT_EQ(
      scanner.scan_snapshots().found,
      (Findings{{"a", "Linode", "global", "Snapshot", "Old private image: img-a", 2560 / 1024.0 * 0.1, "DELETE"},
                {"b", "Linode", "global", "Snapshot", "Old private image: img-b", 1.0 * 0.1, "DELETE"},
                {"c", "Linode", "global", "Snapshot", "Old private image: img-c", 10240 / 1024.0 * 0.1, "DELETE"}}));
}

// The v4 answers leave `locks` out: a v4beta listing that is refused, or that does not name a
// resource's locks, leaves that resource unjudged, never unused.
TEST(LinodeScanner, LocksThatCannotBeReadLeaveTheResourceUnjudged) {
  FakeHttpServer server;
  serve(server, "/v4/linode/instances", list({instance(1, "offline", 1024), instance(2, "offline", 1024)}));
  serve(server, "/v4beta/linode/instances", list({instance(1, "offline", 1024)}));
  serve(server, "/v4/volumes", list({volume(5, "active", "null")}));
  server.on("GET", "/v4beta/volumes", json_answer(R"({"errors":[{"reason":"Not found"}]})", 404));
  LinodeScanner scanner("tok", api_options(server));
  auto instances = scanner.scan_instances();
  EXPECT_TRUE(instances.found.empty());
  EXPECT_EQ(unjudged_text(instances.unjudged),
            "2 resource(s) could not be checked: 1 locks: not given; 2 locks: not given");
  auto volumes = scanner.scan_volumes();
  EXPECT_TRUE(volumes.found.empty());
  EXPECT_EQ(
      unjudged_text(volumes.unjudged),
      R"(1 resource(s) could not be checked: 5 locks: Linode API /v4beta/volumes failed (404): {"errors":[{"reason":"Not found"}]})");
}

TEST(LinodeScanner, NodeBalancersWithoutNodesAreUnusedAndAllDownAreForReview) {
  FakeHttpServer server;
  auto balancer = [](int id, const char* label, const std::string& lke_cluster = "null") {
    return R"({"id":)" + std::to_string(id) + R"(,"label":")" + label +
           R"(","region":"r","hostname":"nb.linode.com","ipv4":"203.0.113.9","client_conn_throttle":0,"tags":[],)" +
           R"("type":"common","lke_cluster":)" + lke_cluster + "}";
  };
  auto beta = [&](int id) { return R"({"id":)" + std::to_string(id) + R"(,"label":"b","region":"r","locks":[]})"; };
  serve(server, "/v4beta/nodebalancers",
        list({beta(1), beta(2), beta(3), beta(4), beta(5), beta(6), beta(7), beta(8), beta(9)}));
  auto config = [](int up, int down) {
    return R"({"id":4,"port":80,"protocol":"http","algorithm":"roundrobin","check":"none","nodes_status":{"up":)" +
           std::to_string(up) + R"(,"down":)" + std::to_string(down) + "}}";
  };
  serve(
      server, "/v4/nodebalancers",
      list({balancer(1, "one-up"), balancer(2, "all-down"), balancer(3, "no-configs"), balancer(4, "no-status"),
            balancer(5, "unreadable"), balancer(6, "undecodable"), balancer(7, "up-on-page-2"), balancer(8, "no-nodes"),
            balancer(9, "cluster-service",
                     R"({"id":1234,"label":"prod","type":"lkecluster","url":"/v4/lke/clusters/1234"})")}));
  serve(server, "/v4/nodebalancers/1/configs", list({config(0, 1), config(3, 0)}));
  serve(server, "/v4/nodebalancers/2/configs", list({config(0, 2), config(0, 1)}));
  serve(server, "/v4/nodebalancers/3/configs", list({}));
  serve(server, "/v4/nodebalancers/4/configs", list({R"({"id":4,"port":80,"nodes_status":null})"}));
  server.on("GET", "/v4/nodebalancers/5/configs", json_answer(R"({"errors":[{"reason":"Internal error"}]})", 500));
  serve(server, "/v4/nodebalancers/6/configs", list({R"({"id":4,"nodes_status":{"up":-1,"down":0}})"}));
  server.on("GET", "/v4/nodebalancers/7/configs", [&](const testing::FakeRequest& r) {
    if (r.query == "page=2") return json_answer(R"({"data":[)" + config(1, 0) + R"(],"page":2,"pages":2})");
    return json_answer(R"({"data":[)" + config(0, 1) + R"(],"page":1,"pages":2})");
  });
  serve(server, "/v4/nodebalancers/8/configs", list({config(0, 0), config(0, 0)}));
  // A Kubernetes cluster's balancer is its Service's, whatever its nodes: its configs are never read.
  serve(server, "/v4/nodebalancers/9/configs", list({config(0, 0)}));
  auto result = LinodeScanner("tok", api_options(server)).scan_nodebalancers();
  // The balancer whose configs were refused, unreadable or uncounted is unknown, never idle.
  EXPECT_EQ(unjudged_text(result.unjudged),
            "3 resource(s) could not be checked: 4 configs: a config gives no nodes_status; 5 configs: Linode API "
            "/v4/nodebalancers/5/configs failed (500): {\"errors\":[{\"reason\":\"Internal error\"}]}; 6 configs: "
            "invalid value: integer `-1`, expected u64 at line 1 column 40");
  Findings expected = {{"2", "Linode", "r", "NodeBalancer", "No active backends: all-down", 20.0, "REVIEW"},
                       {"3", "Linode", "r", "NodeBalancer", "No backend nodes: no-configs", 20.0, "DELETE"},
                       {"8", "Linode", "r", "NodeBalancer", "No backend nodes: no-nodes", 20.0, "DELETE"}};
  EXPECT_EQ(result.found, expected);
  EXPECT_EQ(targets(server).back(), "/v4/nodebalancers/8/configs");

  FakeHttpServer refused;
  refused.on("GET", "/v4/nodebalancers", json_answer(R"({"errors":[{"reason":"Unauthorized"}]})", 403));
  EXPECT_EQ(failure_of([&] { return LinodeScanner("tok", api_options(refused)).scan_nodebalancers(); }),
            R"(Linode API /v4/nodebalancers failed (403): {"errors":[{"reason":"Unauthorized"}]})");
  EXPECT_EQ(refused.request_count(), 1u);
}

TEST(LinodeScanner, OversizedInstancesAreRunningLargeAndIdleByTheirStats) {
  FakeHttpServer server;
  serve(server, "/v4/linode/instances",
        R"({"data":[)" + instance(1, "running", 4096) + "," + instance(2, "running", 16384) + "," +
            instance(3, "running", 4096) + "," + instance(4, "running", 4095) + "," + instance(5, "Running", 8192) +
            "," + instance(6, "offline", 8192) + "," + instance(7, "running", 4096) + "," +
            instance(8, "running", 4096) + "," + instance(9, "running", 4096) + "," + instance(10, "running", 4096) +
            "]}");
  auto stats = [&](int id, const std::string& cpu) {
    serve(server, "/v4/linode/instances/" + std::to_string(id) + "/stats", R"({"data":{"cpu":)" + cpu + "}}");
  };
  stats(1, "[[1,0.5],[2,1.5]]");
  stats(2, "[[1,0.5],[2],[3,1.5,9]]");  // a short point counts for neither sum nor count
  stats(3, "[[1,1.0],[2,3]]");          // exactly 2.0 is not low
  stats(7, "[]");
  stats(8, "[[1]]");
  stats(9, "[[1,null]]");
  server.on("GET", "/v4/linode/instances/10/stats", json_answer("{}", 403));
  auto result = LinodeScanner("tok", api_options(server)).scan_oversized_instances();
  const auto& findings = result.found;
  // Stats that cannot be decoded or were refused leave the instance unjudged, never idle; no
  // points at all leave it unknown as before.
  ASSERT_EQ(result.unjudged.size(), 2u) << unjudged_text(result.unjudged);
  EXPECT_EQ(result.unjudged[0].request, "9 stats");
  EXPECT_EQ(result.unjudged[1].request, "10 stats");
  EXPECT_EQ(result.unjudged[1].reason, "Linode API /v4/linode/instances/10/stats failed (403): {}");
  Findings expected = {
      {"1", "Linode", "us-east", "Linode Instance", "Likely oversized: i1 (avg CPU 1.00%)", 16.0, "RIGHTSIZE"},
      {"2", "Linode", "us-east", "Linode Instance", "Likely oversized: i2 (avg CPU 1.00%)", 64.0, "RIGHTSIZE"}};
  EXPECT_EQ(findings, expected);
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v4/linode/instances", "/v4/linode/instances/1/stats",
                                      "/v4/linode/instances/2/stats", "/v4/linode/instances/3/stats",
                                      "/v4/linode/instances/7/stats", "/v4/linode/instances/8/stats",
                                      "/v4/linode/instances/9/stats", "/v4/linode/instances/10/stats"}));
}

TEST(LinodeScanner, ListingsFailOnBadAnswersAndFollowTheirPages) {
  const std::vector<testing::FailureCase> cases = {
      {R"({"page":1})", 200, "missing field `data`"},
      {R"({"data":[{"label":"b","region":"r","size":0,"objects":0}]})", 200, "missing field `created`"},
      {R"({"data":[{"label":"b","region":"r","created":"x","size":0,"objects":0,"size":1}]})", 200,
       "duplicate field `size`"},
      {R"({"errors":[{"reason":"Invalid Token"}]})", 401,
       R"(Linode API /v4/object-storage/buckets failed (401): {"errors":[{"reason":"Invalid Token"}]})"},
  };
  testing::expect_failures("/v4/object-storage/buckets", &LinodeScanner::scan_buckets, cases);

  FakeHttpServer server;
  server.on("GET", "/v4/images", [](const testing::FakeRequest& r) {
    std::string page = r.query.ends_with("page=2") ? "2" : r.query.ends_with("page=3") ? "3" : "1";
    return json_answer(R"({"data":[)" + image("p" + page, 0, "2020-01-01T00:00:00Z", false) + R"(],"page":)" + page +
                       R"(,"pages":3,"results":3})");
  });
  serve(server, "/v4/linode/instances", list({}));
  EXPECT_EQ(LinodeScanner("tok", api_options(server)).scan_snapshots().found.size(), 3u);
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v4/linode/instances", "/v4/images?is_public=false",
                                      "/v4/images?is_public=false&page=2", "/v4/images?is_public=false&page=3"}));
}

TEST(LinodeScanner, ScanRunsEveryCheckAndDropsFailures) {
  FakeHttpServer server;
  serve(server, "/v4/linode/instances", R"({"data":[)" + instance(1, "offline", 1024) + "]}");
  serve(server, "/v4beta/linode/instances", list({instance(1, "offline", 1024, "null", kUnlocked)}));
  serve(server, "/v4/object-storage/buckets", list({bucket("e", 0, 0)}));
  auto findings = LinodeScanner("tok", api_options(server)).scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "1");
  EXPECT_EQ(findings[1].id, "e");
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v4/linode/instances", "/v4beta/linode/instances", "/v4/linode/instances",
                                      "/v4/volumes", "/v4/networking/ips", "/v4/nodebalancers", "/v4/linode/instances",
                                      "/v4/images?is_public=false", "/v4/object-storage/buckets"}));
}

}  // namespace
}  // namespace veydrin::linode
