// The Google Cloud scanner against fake Google APIs and a token endpoint that checks the signed
// assertion on its own, all on 127.0.0.1 (gcp_fake.h names the descriptions it follows).
#include <gtest/gtest.h>

#include "core/net/url.h"
#include "core/text/utf8.h"
#include "tests/core/providers/gcp/gcp_fake.h"
#include "tests/support/child_process.h"

namespace veydrin::gcp {
namespace {

TEST_F(GcpScannerTest, TheAssertionIsAcceptedFromPkcs1AndPkcs8KeysAndRefusalsFail) {
  EXPECT_EQ(scanner(test_key().pkcs8_pem).get_token(), "tok");
  EXPECT_EQ(scanner(test_key().pkcs1_pem).get_token(), "tok");
  auto other = testing::RsaTestKey::create();
  try {
    scanner(other.pkcs8_pem).get_token();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("(400): invalid_grant: Invalid JWT Signature."), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(scanner("not a key").get_token(), std::runtime_error);
  EXPECT_THROW(GcpScanner::from_json(R"({"project_id":"p","private_key":"k","client_email":"e"})"), std::exception);
  GcpScanner plain({"p", test_key().pkcs8_pem, "e", "http://127.0.0.1:9/token"});
  EXPECT_THROW(plain.get_token(), std::runtime_error);  // refused before signing or sending
}

// A second, independent reader of our assertion: PyJWT checks the signature, the audience and
// the lifetime the way Google's libraries do.
TEST_F(GcpScannerTest, PyJwtDecodesTheAssertion) {
  if (!testing::python_has_modules("jwt, cryptography")) GTEST_SKIP() << "PyJWT is not installed";
  ASSERT_EQ(scanner().get_token(), "tok");
  std::string assertion;
  for (const auto& request : server.requests())
    if (request.path == "/token") {
      auto start = request.body.find("assertion=");
      ASSERT_NE(start, std::string::npos);
      assertion = request.body.substr(start + 10, request.body.find('&', start) - start - 10);
    }
  ASSERT_FALSE(assertion.empty());
  const auto decoded = testing::run_program(
      {"python3", "-c",
       "import sys, jwt\n"
       "claims = jwt.decode(sys.argv[1], sys.stdin.read(), algorithms=['RS256'], audience=sys.argv[2],\n"
       "                    options={'verify_exp': False, 'verify_iat': False})\n"
       "print(claims['iss'], claims['exp'] - claims['iat'], jwt.get_unverified_header(sys.argv[1]))",
       assertion, server.base_url() + "/token"},
      test_key().public_pem);
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "sa@p.iam.gserviceaccount.com 3600 {'alg': 'RS256', 'typ': 'JWT'}\n");
}

TEST_F(GcpScannerTest, ResourceChecksReportTheirWaste) {
  get("/compute/v1/projects/proj-1/aggregated/disks", R"({"items":{
    "zones/us-west1-a":{"disks":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"w","users":[]},{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"used","users":["vm"]}]},
    "zones/asia-east1-b":{"disks":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"a","users":null}]},
    "regions/us-central1":{"disks":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"r"}]},
    "global":{"warning":{}}}})");
  get("/compute/v1/projects/proj-1/aggregated/addresses", R"({"items":{
    "regions/us-central1":{"addresses":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"free","status":"RESERVED"},{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"low","status":"reserved"},
                                        {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"used","status":"RESERVED","users":["x"]}]},
    "global":{"addresses":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"g","status":"RESERVED"}]}}})");
  get("/compute/v1/projects/proj-1/global/snapshots", R"({"items":[
    {"name":"old","creationTimestamp":"2023-12-01T23:59:59Z","storageLocations":["us"]},
    {"name":"edge","creationTimestamp":"2023-12-02T00:00:00Z"},
    {"name":"offset","creationTimestamp":"2023-12-02T01:00:00+02:00","storageLocations":[]},
    {"name":"none"}]})");
  auto s = scanner();
  EXPECT_EQ(s.scan_disks().found,
            (Findings{{"r", "GCP", "regions/us-central1", "Persistent Disk", "Orphaned Disk: r", 10.0, "DELETE"},
                      {"a", "GCP", "asia-east1-b", "Persistent Disk", "Orphaned Disk: a", 10.0, "DELETE"},
                      {"w", "GCP", "us-west1-a", "Persistent Disk", "Orphaned Disk: w", 10.0, "DELETE"}}));
  EXPECT_EQ(s.scan_addresses().found,
            (Findings{{"g", "GCP", "global", "External IP", "Unused IP", 2.5, "DELETE"},
                      {"free", "GCP", "us-central1", "External IP", "Unused IP", 2.5, "DELETE"}}));
  EXPECT_EQ(s.scan_snapshots().found,
            (Findings{{"old", "GCP", "us", "Snapshot", "Old Snapshot: old", 3.0, "DELETE"},
                      {"offset", "GCP", "global", "Snapshot", "Old Snapshot: offset", 3.0, "DELETE"}}));

  get("/storage/v1/b", R"({"items":[{"name":"empty"},{"name":"bare","location":"EU","lifecycle":{"rule":[]}},
                                    {"name":"kept","storageClass":"NEARLINE","lifecycle":{"rule":[{}]}},
                                    {"name":"denied"},{"name":"guarded","lifecycle":{"rule":[{}]}}]})");
  bucket("empty", {});
  bucket("bare", {"o"});
  bucket("kept", {"o"});
  get("/storage/v1/b/denied/o", R"({"error":{"code":403}})", 403);
  get("/storage/v1/b/guarded/o",
      R"({"error":{"code":403,"message":"no storage.objects.list access","status":"PERMISSION_DENIED"}})", 403);
  auto buckets = s.scan_storage_buckets();
  // A bucket whose objects are refused and whose lifecycle rule says nothing is unjudged: it
  // may be empty. One without a rule is reported for that alone.
  ASSERT_EQ(buckets.unjudged.size(), 1u);
  EXPECT_EQ(buckets.unjudged[0].request, "guarded objects");
  EXPECT_NE(buckets.unjudged[0].reason.find("(403): PERMISSION_DENIED: "), std::string::npos)
      << buckets.unjudged[0].reason;
  EXPECT_EQ(
      buckets.found,
      (Findings{
          {"empty", "GCP", "global", "GCS Bucket", "Empty bucket (0 objects). Review for deletion.", 0.0, "DELETE"},
          {"bare", "GCP", "EU", "GCS Bucket",
           "No lifecycle policy configured for STANDARD storage class bucket. Suggest archiving cold objects.", 5.0,
           "ARCHIVE"},
          {"denied", "GCP", "global", "GCS Bucket",
           "No lifecycle policy configured for STANDARD storage class bucket. Suggest archiving cold objects.", 5.0,
           "ARCHIVE"}}));

  get("/v1/projects/proj-1/locations/europe-west1/recommenders/google.compute.instance.IdleResourceRecommender/"
      "recommendations",
      R"({"recommendations":[
        {"name":"projects/p/locations/europe-west1/recommenders/r/recommendations/abc","description":"Stop vm-1",
         "primaryImpact":{"costProjection":{"cost":{"units":"-25","currencyCode":"USD"}}}},
        {"description":"Stop vm-2","primaryImpact":{"costProjection":{"cost":{"units":"abc"}}}},
        {"name":"x/","description":"Stop vm-3","primaryImpact":{}}]})");
  EXPECT_EQ(
      s.scan_idle_vm_recommendations("europe-west1").found,
      (Findings{{"gcp-rec-abc", "GCP", "europe-west1", "Compute Instance", "Stop vm-1", 25.0, "RIGHTSIZE"},
                {"gcp-rec-europe-west1-2", "GCP", "europe-west1", "Compute Instance", "Stop vm-2", 0.0, "RIGHTSIZE"},
                {"gcp-rec-europe-west1-3", "GCP", "europe-west1", "Compute Instance", "Stop vm-3", 0.0, "RIGHTSIZE"}}));
}

TEST_F(GcpScannerTest, RefusedListsFailWithGooglesStatusAndPagesAreFollowed) {
  get("/compute/v1/projects/proj-1/aggregated/disks",
      R"({"error":{"code":403,"message":"Compute Engine API has not been used","status":"PERMISSION_DENIED"}})", 403);
  get("/v1/projects/proj-1/locations/-/clusters",
      R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})", 403);
  const std::vector<std::function<void(const GcpScanner&)>> checks = {
      [](const GcpScanner& s) { s.scan_disks(); }, [](const GcpScanner& s) { s.scan_gke_orphan_pv_disks(); },
      [](const GcpScanner& s) { s.scan_gke_node_pools(); }};
  for (const auto& check : checks) {
    try {
      check(scanner());
      ADD_FAILURE();
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("(403): PERMISSION_DENIED: "), std::string::npos) << e.what();
    }
  }
  server.on("GET", "/compute/v1/projects/proj-1/aggregated/disks", [](const FakeRequest& r) {
    if (r.query.find("pageToken=next%2B1") != std::string::npos)
      return FakeResponse::text(
          200,
          R"({"items":{"zones/a-b1-c":{"disks":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"second"}]}}})");
    return FakeResponse::text(
        200,
        R"({"items":{"zones/z-b1-c":{"disks":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"first"}]}},"nextPageToken":"next+1"})");
  });
  auto found = scanner().scan_disks().found;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "second");  // scopes in byte order across pages
}

// DiskAggregatedList names the scopes it could not reach in `unreachables`, and a scope's own
// warning may carry the code UNREACHABLE ("A given scope cannot be reached"), both in a 200
// answer: those scopes are unjudged, never empty, while the disks of the others are judged.
TEST_F(GcpScannerTest, ScopesAnAggregatedListCouldNotReachAreUnjudged) {
  get("/compute/v1/projects/proj-1/aggregated/disks", R"({"kind":"compute#diskAggregatedList","items":{
    "zones/us-east1-b":{"disks":[{"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"free"}]},
    "zones/us-west1-a":{"warning":{"code":"UNREACHABLE","message":"zone us-west1-a is unavailable",
                                   "data":[{"key":"scope","value":"zones/us-west1-a"}]}},
    "zones/asia-east1-c":{"warning":{"code":"NO_RESULTS_ON_PAGE","message":"no results"}}},
    "unreachables":["zones/europe-west4-a"]})");
  const auto result = scanner().scan_disks();
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].id, "free");
  EXPECT_EQ(unjudged_text(result.unjudged),
            "could not be checked: zones/europe-west4-a disks: unreachable; zones/us-west1-a disks: zone us-west1-a "
            "is unavailable");
}

TEST_F(GcpScannerTest, TheIdleVmRecommenderIsAskedInEachZoneThatIsUp) {
  // Recommender v1 has no locations.list; google.compute.instance.IdleResourceRecommender is
  // published per zone. Zones come from compute zones.list, paged by nextPageToken.
  const std::string zones = "/compute/v1/projects/proj-1/zones";
  server.on("GET", zones, [](const FakeRequest& r) {
    if (r.query.empty())
      return FakeResponse::text(200, R"({"kind":"compute#zoneList","items":[
          {"kind":"compute#zone","name":"us-central1-a","status":"UP","region":"https://x/regions/us-central1"},
          {"kind":"compute#zone","name":"europe-west1-b","status":"DOWN"}],"nextPageToken":"p2"})");
    return FakeResponse::text(200, R"({"kind":"compute#zoneList","items":[{"name":"asia-east1-c","status":"UP"}]})");
  });
  EXPECT_EQ(scanner().list_idle_vm_recommendation_zones(), (std::vector<std::string>{"asia-east1-c", "us-central1-a"}));
  const std::string recs = "/recommenders/google.compute.instance.IdleResourceRecommender/recommendations";
  get("/v1/projects/proj-1/locations/us-central1-a" + recs,
      R"({"recommendations":[{"name":"projects/p/locations/us-central1-a/recommenders/r/recommendations/z1",
          "description":"Stop idle vm-1","primaryImpact":{"category":"COST"}}]})");
  get("/v1/projects/proj-1/locations/asia-east1-c" + recs, R"({})");
  std::vector<std::string> got;
  for (const auto& f : scanner().scan()) got.push_back(f.id + " " + f.region);
  EXPECT_NE(std::find(got.begin(), got.end(), "gcp-rec-z1 us-central1-a"), got.end());
  get(zones, R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})", 403);
  EXPECT_THROW(scanner().list_idle_vm_recommendation_zones(), std::runtime_error);
}

TEST_F(GcpScannerTest, GkeChecksJudgePoolsAndLabels) {
  get("/v1/projects/proj-1/locations/-/clusters", R"({"clusters":[
    {"name":"c1","zone":"us-central1-a","nodePools":[
      {"initialNodeCount":3,"config":{"diskSizeGb":100}},
      {"name":"auto","initialNodeCount":3,"autoscaling":{"enabled":true,"minNodeCount":2,"maxNodeCount":3},
       "config":{"machineType":"n2-standard-4","labels":{"team":"x"}}},
      {"name":"fixed","initialNodeCount":4,"config":{"machineType":"c3-highcpu-4"}}]},
    {"name":"c2","location":42,"zone":"z","nodePools":[{"name":"e2","initialNodeCount":3,"config":{"machineType":"e2-medium"}}]}]})");
  auto s = scanner();
  auto review = s.scan_gke_node_pools().found;
  ASSERT_EQ(review.size(), 3u);
  EXPECT_EQ(review[0], (WastedResource{"c1/unknown-pool", "GCP", "us-central1-a", "K8s Node Pool (GKE)",
                                       "GKE pool 'unknown-pool' in cluster 'c1' has 3 baseline node(s), machine "
                                       "'unknown', autoscaling disabled. Review min-size and rightsize policy.",
                                       59.0, "RIGHTSIZE"}));
  EXPECT_EQ(review[2].region, "global");
  auto floor = s.scan_gke_nodepool_floor_risk().found;
  ASSERT_EQ(floor.size(), 4u);
  EXPECT_EQ(floor[1].estimated_monthly_cost, 2 * 95 * 0.25);
  EXPECT_EQ(floor[2].estimated_monthly_cost, 4 * 130 * 0.25);
  auto owners = s.scan_gke_missing_owner_labels().found;
  ASSERT_EQ(owners.size(), 3u);
  EXPECT_EQ(owners[2].estimated_monthly_cost, 45 * 3 * 0.1);
  auto drift = s.scan_gke_requests_limits_drift_proxy().found;
  ASSERT_EQ(drift.size(), 2u);
  EXPECT_EQ(drift[0].estimated_monthly_cost, 95 * 2 * 0.2);
  EXPECT_EQ(drift[1].id, "c1/fixed");

  get("/compute/v1/projects/proj-1/aggregated/disks", R"({"items":{"zones/us-east1-b":{"disks":[
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"pv","labels":{"goog-k8s-cluster-name":"c"},"sizeGb":"100"},
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"small","labels":{"goog-k8s-cluster-name":"c"},"sizeGb":"37.5"},
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"number","labels":{"gke":"c"},"sizeGb":100},
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"upper","labels":{"K8S-Cluster":"c"},"sizeGb":"100"},
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"used","labels":{"k8s":"c"},"users":["vm"]}]}}})");
  auto pvs = s.scan_gke_orphan_pv_disks().found;
  ASSERT_EQ(pvs.size(), 3u);
  EXPECT_EQ(pvs[0],
            (WastedResource{"pv", "GCP", "us-east1-b", "K8s Orphan PV (GKE)",
                            "Unattached Kubernetes-labeled persistent disk (100 GB). Review stale PVC/PV cleanup.", 8.0,
                            "DELETE"}));
  EXPECT_NE(pvs[1].details.find("(37.5 GB)"), std::string::npos);
  EXPECT_EQ(pvs[2].estimated_monthly_cost, 1.0);

  get("/compute/v1/projects/proj-1/aggregated/addresses", R"({"items":{"regions/us-central1":{"addresses":[
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"lb","status":"RESERVED","labels":{"Kubernetes-Service":"x"}},
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"busy","status":"IN_USE","labels":{"k8s":"x"}},
    {"creationTimestamp":"2023-06-01T00:00:00.000-07:00","name":"bare","status":"RESERVED"}]}}})");
  EXPECT_EQ(s.scan_gke_orphan_ips().found,
            (Findings{{"lb", "GCP", "us-central1", "K8s Orphan IP (GKE)",
                       "Reserved external IP with Kubernetes/GKE labels and no attachment.", 2.5, "DELETE"}}));
}

// recommendations.list answers recommendations in every state (stateInfo.state ACTIVE, CLAIMED,
// SUCCEEDED, FAILED, DISMISSED) unless its `filter` narrows them; a dismissed or carried-out
// recommendation is no finding.
TEST_F(GcpScannerTest, OnlyActiveIdleVmRecommendationsAreReported) {
  const std::string path =
      "/v1/projects/proj-1/locations/us-central1-a/recommenders/google.compute.instance.IdleResourceRecommender/"
      "recommendations";
  auto answer = [](bool honour_filter) {
    return [honour_filter](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, R"({"error":{"code":401}})");
      std::string filter;
      for (const auto& [k, v] : net::decode_query(r.query))
        if (k == "filter") filter = v;
      if (!filter.empty() && filter != "stateInfo.state = ACTIVE")
        return FakeResponse::text(400, R"({"error":{"code":400,"message":"bad filter","status":"INVALID_ARGUMENT"}})");
      std::string items;
      for (const char* state : {"ACTIVE", "CLAIMED", "SUCCEEDED", "FAILED", "DISMISSED"}) {
        if (honour_filter && !filter.empty() && std::string(state) != "ACTIVE") continue;
        std::string name = text::to_lower_ascii(state);
        items +=
            std::string(items.empty() ? "" : ",") +
            R"({"name":"projects/123/locations/us-central1-a/recommenders/google.compute.instance.IdleResourceRecommender/recommendations/)" +
            name + R"(","description":"Save cost by stopping Idle VM 'vm-)" + name +
            R"('.","recommenderSubtype":"STOP_VM","primaryImpact":{"category":"COST","costProjection":)"
            R"({"cost":{"currencyCode":"USD","units":"-20","nanos":-500000000},"duration":"2592000s"}},)"
            R"("stateInfo":{"state":")" +
            state + R"("},"etag":"\"e1\""})";
      }
      return FakeResponse::text(200, R"({"recommendations":[)" + items + "]}", "application/json");
    };
  };
  server.on("GET", path, answer(true));
  EXPECT_EQ(ids_of(scanner().scan_idle_vm_recommendations("us-central1-a").found),
            std::vector<std::string>{"gcp-rec-active"});
  // An answer that carries other states all the same still yields the active one only.
  server.on("GET", path, answer(false));
  EXPECT_EQ(ids_of(scanner().scan_idle_vm_recommendations("us-central1-a").found),
            std::vector<std::string>{"gcp-rec-active"});
}

// ListClustersResponse.missingZones: "If any zones are listed here, the list of clusters
// returned may be missing those zones". Their clusters are unknown, not absent.
TEST_F(GcpScannerTest, ZonesTheClusterListMissedLeavePoolsUnjudged) {
  get("/v1/projects/proj-1/locations/-/clusters", R"({"clusters":[{"name":"c1","location":"us-central1",
      "nodePools":[{"name":"p","initialNodeCount":3,"config":{"machineType":"n2-standard-8"}}]}],
      "missingZones":["europe-west1-b","asia-east1-a"]})");
  auto s = scanner();
  for (const auto& check : std::vector<std::function<CheckResult(const GcpScanner&)>>{
           &GcpScanner::scan_gke_node_pools, &GcpScanner::scan_gke_nodepool_floor_risk,
           &GcpScanner::scan_gke_missing_owner_labels, &GcpScanner::scan_gke_requests_limits_drift_proxy}) {
    const auto result = check(s);
    EXPECT_EQ(ids_of(result.found), std::vector<std::string>{"c1/p"});
    EXPECT_EQ(unjudged_text(result.unjudged),
              "could not be checked: europe-west1-b clusters: the zone did not answer the cluster list; asia-east1-a "
              "clusters: the zone did not answer the cluster list");
  }
}

// A Compute Engine Operation as the API reference describes the resource: kind, id, name,
// operationType, targetLink, status (PENDING, RUNNING, DONE), selfLink, its zone or region,
// and `error.errors[]` ({code, message}) once it failed.
std::string operation(const std::string& name, const std::string& status, const std::string& errors = "") {
  std::string body = R"({"kind":"compute#operation","id":"4821","name":")" + name +
                     R"(","operationType":"delete","targetLink":"https://compute.googleapis.com/x","status":")" +
                     status + R"(","selfLink":"https://compute.googleapis.com/x/operations/)" + name + R"(")";
  if (!errors.empty()) body += R"(,"error":{"errors":)" + errors + "}";
  return body + "}";
}

TEST_F(GcpScannerTest, DeletesReachComputeEngineAndRefusalsFail) {
  server.on("DELETE", "/compute/v1/projects/proj-1/zones/us-east1-b/disks/disk-1",
            FakeResponse::text(200, operation("operation-1", "DONE")));
  server.on("DELETE", "/compute/v1/projects/proj-1/regions/us-central1/addresses/ip-1",
            FakeResponse::text(200, operation("operation-2", "DONE")));
  server.on("DELETE", "/compute/v1/projects/proj-1/global/addresses/ip-2",
            FakeResponse::text(200, R"({"error":{"errors":[{"code":"RESOURCE_IN_USE_BY_ANOTHER_RESOURCE"}]}})"));
  server.on(
      "DELETE", "/compute/v1/projects/proj-1/zones/us-east1-b/disks/disk-2",
      FakeResponse::text(
          400,
          R"({"error":{"code":400,"message":"The disk resource is already being used","status":"FAILED_PRECONDITION"}})"));
  auto s = scanner();
  s.delete_disk("us-east1-b", "disk-1");
  s.release_address("us-central1", "ip-1");
  EXPECT_THROW(s.release_address("global", "ip-2"), std::exception);
  EXPECT_THROW(s.delete_disk("us-east1-b", "disk-2"), std::exception);
  std::size_t sent = server.request_count();
  EXPECT_THROW(s.delete_disk("us-east1-b", "../x"), std::runtime_error);
  EXPECT_THROW(s.delete_disk("us-east1-b/../..", "disk"), std::runtime_error);
  EXPECT_THROW(s.release_address("global", "IP_1"), std::runtime_error);
  EXPECT_EQ(server.request_count(), sent);
}

TEST_F(GcpScannerTest, ADeleteIsDoneOnlyWhenItsOperationIsDoneWithoutError) {
  // Each delete answers an Operation; zoneOperations.get, regionOperations.get and
  // globalOperations.get then answer the scripted states in turn, the last one repeated.
  auto script = [&](const std::string& resource, const std::string& scope, const std::string& name,
                    std::vector<std::string> states) {
    const std::string base = "/compute/v1/projects/proj-1" + scope;
    server.on("DELETE", base + resource, FakeResponse::text(200, states.front()));
    auto reads = std::make_shared<std::size_t>(0);
    server.on("GET", base + "/operations/" + name, [states, reads](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, R"({"error":{"code":401}})");
      return FakeResponse::text(200, states[std::min(++*reads, states.size() - 1)], "application/json");
    });
  };
  const std::string in_use = R"([{"code":"RESOURCE_IN_USE_BY_ANOTHER_RESOURCE","message":"disk in use"}])";
  script("/disks/slow", "/zones/us-east1-b", "op-slow",
         {operation("op-slow", "PENDING"), operation("op-slow", "RUNNING"), operation("op-slow", "DONE")});
  script("/disks/busy", "/zones/us-east1-b", "op-busy",
         {operation("op-busy", "RUNNING"), operation("op-busy", "RUNNING"), operation("op-busy", "DONE", in_use)});
  script("/disks/stuck", "/regions/us-east1", "op-stuck", {operation("op-stuck", "RUNNING")});
  script("/addresses/ip-g", "/global", "op-g", {operation("op-g", "PENDING"), operation("op-g", "DONE")});
  server.on("DELETE", "/compute/v1/projects/proj-1/zones/us-east1-b/disks/plain", FakeResponse::text(200, "deleted"));
  server.on("DELETE", "/compute/v1/projects/proj-1/zones/us-east1-b/disks/empty", FakeResponse::text(204, ""));
  server.on("DELETE", "/compute/v1/projects/proj-1/zones/us-east1-b/disks/odd",
            FakeResponse::text(200, operation("op-odd", "ABORTING")));
  auto s = scanner();
  auto reads_of = [&](const std::string& name) {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.method == "GET" && r.path.ends_with("/operations/" + name);
    return n;
  };

  s.delete_disk("us-east1-b", "slow");
  EXPECT_EQ(reads_of("op-slow"), 2u);
  s.release_address("global", "ip-g");
  EXPECT_EQ(reads_of("op-g"), 1u);

  struct Refused {
    std::string name, region, text;
  } refused[] = {
      {"busy", "us-east1-b", "GCP disks.delete failed: RESOURCE_IN_USE_BY_ANOTHER_RESOURCE: disk in use"},
      {"stuck", "regions/us-east1", "GCP disks.delete did not finish within 4 status reads; it may still be running"},
      {"plain", "us-east1-b", "GCP disks.delete answered no Operation: the delete is not known to be done"},
      {"empty", "us-east1-b", "GCP disks.delete answered no Operation: the delete is not known to be done"},
      {"odd", "us-east1-b",
       "GCP disks.delete answered an Operation in no known state: the delete is not known to be done"},
  };
  for (const Refused& r : refused) {
    try {
      s.delete_disk(r.region, r.name);
      ADD_FAILURE() << r.name << " passed for deleted";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), r.text);
    }
  }
  EXPECT_EQ(reads_of("op-busy"), 2u);
  EXPECT_EQ(reads_of("op-stuck"), 4u);
}

TEST(GcpNodePrices, FollowTheMachineFamily) {
  struct Case {
    std::string type;
    double price;
    bool large;
  } cases[] = {{"e2", 70.0, false},           {"e2-micro", 45.0, false},      {"n2d-", 95.0, true},
               {"n2d", 70.0, false},          {"c3-", 130.0, true},           {"n1-standard-1", 70.0, false},
               {"n2-standard-8", 95.0, true}, {"e2-standard-16", 45.0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(machine_monthly_cost(c.type), c.price) << c.type;
    EXPECT_EQ(gke_machine_is_large(c.type), c.large) << c.type;
  }
}

}  // namespace
}  // namespace veydrin::gcp
