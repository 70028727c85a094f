// Each Google Cloud rule that advises DELETE, fed one resource per member Google's discovery
// documents offer to show it in use and per state they name as passing, beside one truly unused
// resource: only that one gets DELETE advice (gcp_fake.h names the descriptions the fake follows).
#include <gtest/gtest.h>

#include "tests/core/providers/gcp/gcp_fake.h"
#include "tests/support/proof_table.h"

namespace veydrin::gcp {
namespace {

// The shared fake under a suite name of this file's own (gtest requires one fixture per suite).
class GcpDeleteRulesTest : public GcpScannerTest {};

using testing::ProofRun;

std::vector<std::string> deleted_ids(const Findings& findings) {
  std::vector<std::string> ids;
  for (const auto& f : findings)
    if (f.action_type == "DELETE") ids.push_back(f.id);
  return ids;
}

// An aggregated list of one scope: the resources as {name, members} pairs.
std::string aggregated(const std::string& scope, const std::string& list,
                       const std::vector<std::pair<std::string, std::string>>& resources, const std::string& kind) {
  std::string items;
  for (const auto& [name, members] : resources)
    items += std::string(items.empty() ? "" : ",") + R"({"kind":"compute#)" + kind + R"(","id":"1","name":")" + name +
             R"(",)" +
             (members.find("creationTimestamp") == std::string::npos
                  ? R"("creationTimestamp":"2023-06-01T00:00:00.000-07:00",)"
                  : "") +
             members + "}";
  return R"({"kind":"compute#)" + kind + R"(AggregatedList","items":{")" + scope + R"(":{")" + list + R"(":[)" + items +
         "]}}}";
}

// Compute Disk: `users` (the instances it is attached to), asyncPrimaryDisk (it is the secondary
// of an asynchronous replication) and asyncSecondaryDisks (its primary), status CREATING,
// RESTORING, DELETING, FAILED and UNAVAILABLE (READY is settled). The GKE leftover rule reads the same disks.
std::vector<std::string> names_of(const std::vector<std::pair<std::string, std::string>>& resources) {
  std::vector<std::string> out;
  for (const auto& [name, members] : resources) out.push_back(name);
  return out;
}

TEST_F(GcpDeleteRulesTest, DiskRulesAdviseDeletingOnlyADiskNothingUses) {
  ProofRun proof("tests/core/providers/gcp/proof/gcp_disk_orphan.proof.md");
  const std::string base = R"("sizeGb":"100","labels":{"goog-k8s-cluster-name":"c"},"type":"pd-balanced",)";
  const std::string vm = "https://www.googleapis.com/compute/v1/projects/proj-1/zones/us-east1-b/instances/vm-1";
  const std::vector<std::pair<std::string, std::string>> disks = {
      {"unused", base + R"("status":"READY","lastDetachTimestamp":"2023-06-02T00:00:00.000-07:00")"},
      {"attached", base + R"("status":"READY","users":[")" + vm + R"("])"},
      {"replica",
       base +
           R"("status":"READY","asyncPrimaryDisk":{"disk":"projects/proj-1/zones/us-west1-a/disks/primary","diskId":"7"})"},
      {"replicated",
       base + R"("status":"READY","asyncSecondaryDisks":{"projects/proj-1/zones/us-west1-a/disks/copy":)"
              R"({"asyncReplicationDisk":{"disk":"projects/proj-1/zones/us-west1-a/disks/copy","diskId":"8"}}})"},
      {"creating", base + R"("status":"CREATING")"},
      {"restoring", base + R"("status":"RESTORING")"},
      {"deleting", base + R"("status":"DELETING")"},
      {"failed", base + R"("status":"FAILED")"},
      {"unavailable", base + R"("status":"UNAVAILABLE")"},
      // Detached yesterday, or made two days ago and never attached: its instance may take it.
      {"detached-recently", base + R"("status":"READY","lastDetachTimestamp":"2023-12-31T00:00:00.000-07:00")"},
      {"created-recently", base + R"("status":"READY","creationTimestamp":"2023-12-30T00:00:00.000-07:00")"},
      // The CSI driver's disk of a PersistentVolume whose StatefulSet is scaled to zero.
      {"for-pv",
       base +
           R"("status":"READY","description":"{\"kubernetes.io/created-for/pv/name\":\"pvc-5c2e\",\"kubernetes.io/created-for/pvc/name\":\"data-db-0\",\"kubernetes.io/created-for/pvc/namespace\":\"shop\",\"storage.gke.io/created-by\":\"pd.csi.storage.gke.io\"}")"}};
  get("/compute/v1/projects/proj-1/aggregated/disks", aggregated("zones/us-east1-b", "disks", disks, "disk"));
  auto s = scanner();
  const auto plain = s.scan_disks();
  const auto leftovers = s.scan_gke_orphan_pv_disks();
  proof.judge(plain, names_of(disks));
  proof.judge(leftovers, names_of(disks));
  EXPECT_EQ(ids_of(plain.found), std::vector<std::string>{"unused"});
  std::vector<std::string> advice;
  for (const auto& f : leftovers.found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"unused DELETE", "for-pv REVIEW"}));
}

// Compute Address: status (RESERVED; IN_USE, and RESERVING while it is being reserved), `users`,
// addressType (EXTERNAL when not given; INTERNAL, DNS_FORWARDING) and purpose: VPC_PEERING,
// PRIVATE_SERVICE_CONNECT, DNS_RESOLVER, IPSEC_INTERCONNECT, SHARED_LOADBALANCER_VIP and SERVERLESS
// reserve internal ranges for private services, and NAT_AUTO belongs to Cloud NAT. The GKE
// leftover rule reads the same.
TEST_F(GcpDeleteRulesTest, AddressRulesAdviseDeletingOnlyAnUnusedExternalAddress) {
  ProofRun proof("tests/core/providers/gcp/proof/gcp_ip_unused.proof.md");
  const std::string labels = R"("labels":{"kubernetes-service":"shop-edge"},)";
  auto address = [&](const std::string& status, const std::string& members = "") {
    return labels + R"("address":"34.1.2.3","status":")" + status + R"(","networkTier":"PREMIUM")" + members;
  };
  const std::vector<std::pair<std::string, std::string>> addresses = {
      {"unused", address("RESERVED", R"(,"addressType":"EXTERNAL")")},
      // Reserved yesterday for what is being built.
      {"reserved-recently", address("RESERVED", R"(,"creationTimestamp":"2023-12-31T00:00:00.000-07:00")")},
      {"in-use",
       address(
           "IN_USE",
           R"(,"users":["https://www.googleapis.com/compute/v1/projects/proj-1/regions/us-central1/forwardingRules/fr"])")},
      {"users", address("RESERVED", R"(,"users":["https://x/instances/vm-1"])")},
      {"reserving", address("RESERVING")},
      {"internal", address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"GCE_ENDPOINT")")},
      {"vpc-peering", address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"VPC_PEERING","prefixLength":16)")},
      {"private-service-connect",
       address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"PRIVATE_SERVICE_CONNECT")")},
      {"dns-resolver", address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"DNS_RESOLVER")")},
      {"ipsec-interconnect",
       address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"IPSEC_INTERCONNECT","prefixLength":29)")},
      {"shared-vip", address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"SHARED_LOADBALANCER_VIP")")},
      {"serverless", address("RESERVED", R"(,"addressType":"INTERNAL","purpose":"SERVERLESS","prefixLength":28)")},
      {"dns-forwarding", address("RESERVED", R"(,"addressType":"DNS_FORWARDING")")},
      {"nat-auto", address("RESERVED", R"(,"addressType":"EXTERNAL","purpose":"NAT_AUTO")")}};
  get("/compute/v1/projects/proj-1/aggregated/addresses",
      aggregated("regions/us-central1", "addresses", addresses, "address"));
  auto s = scanner();
  const auto plain = s.scan_addresses();
  const auto leftovers = s.scan_gke_orphan_ips();
  proof.judge(plain, names_of(addresses));
  proof.judge(leftovers, names_of(addresses));
  EXPECT_EQ(deleted_ids(plain.found), std::vector<std::string>{"unused"});
  EXPECT_EQ(deleted_ids(leftovers.found), std::vector<std::string>{"unused"});
}

// Compute Snapshot: status CREATING, UPLOADING and DELETING pass; autoCreated marks one a
// snapshot schedule made, which its schedule's retention keeps on purpose.
TEST_F(GcpDeleteRulesTest, SnapshotRuleAdvisesDeletingOnlyAnOldSnapshotOfNoSchedule) {
  ProofRun proof("tests/core/providers/gcp/proof/gcp_snapshot_old.proof.md");
  auto snapshot = [](const std::string& name, const std::string& members,
                     const std::string& created = "2023-06-01T00:00:00.000-07:00") {
    return R"({"kind":"compute#snapshot","name":")" + name + R"(","creationTimestamp":")" + created +
           R"(","storageLocations":["us"],"diskSizeGb":"10",)" + members + "}";
  };
  get("/compute/v1/projects/proj-1/global/snapshots",
      R"({"kind":"compute#snapshotList","items":[)" + snapshot("unused", R"("status":"READY","autoCreated":false)") +
          "," + snapshot("creating", R"("status":"CREATING")") + "," +
          snapshot("uploading", R"("status":"UPLOADING")") + "," + snapshot("deleting", R"("status":"DELETING")") +
          "," + snapshot("scheduled", R"("status":"READY","autoCreated":true,"sourceSnapshotSchedulePolicy":"daily")") +
          "," +
          snapshot(
              "schedule-policy",
              R"("status":"READY","autoCreated":true,"sourceSnapshotSchedulePolicy":"https://www.googleapis.com/compute/v1/projects/proj-1/regions/us-east1/resourcePolicies/daily")") +
          "," + snapshot("recent", R"("status":"READY")", "2023-12-20T00:00:00.000-07:00") + "," +
          snapshot("image-source", R"("status":"READY")") + "," + snapshot("template-source", R"("status":"READY")") +
          "," + snapshot("regional-template-source", R"("status":"READY")") + "]}");
  // An image built from one (a full URL), and templates whose disks are made from one at each
  // launch (partial URLs); an image of another project's snapshot of the unused one's name.
  get("/compute/v1/projects/proj-1/global/images",
      R"({"kind":"compute#imageList","items":[
        {"kind":"compute#image","name":"web","status":"READY","sourceType":"RAW",
         "sourceSnapshot":"https://www.googleapis.com/compute/v1/projects/proj-1/global/snapshots/image-source"},
        {"kind":"compute#image","name":"theirs","status":"READY",
         "sourceSnapshot":"projects/other/global/snapshots/unused"}]})");
  const auto from = [](const std::string& name, const std::string& reference) {
    return R"({"kind":"compute#instanceTemplate","name":")" + name +
           R"(","properties":{"machineType":"e2-small","disks":[{"boot":true,"initializeParams":{"sourceImage":)"
           R"("projects/debian-cloud/global/images/family/debian-12"}},{"initializeParams":{"sourceSnapshot":")" +
           reference + R"("}}]}})";
  };
  get("/compute/v1/projects/proj-1/aggregated/instanceTemplates",
      R"({"kind":"compute#instanceTemplateAggregatedList","items":{"global":{"instanceTemplates":[)" +
          from("workers", "global/snapshots/template-source") + R"(]},"regions/us-east1":{"instanceTemplates":[)" +
          from("east", "projects/proj-1/global/snapshots/regional-template-source") + "]}}}");
  const auto result = scanner().scan_snapshots();
  proof.judge(result, {"unused", "creating", "uploading", "deleting", "scheduled", "schedule-policy", "recent",
                       "image-source", "template-source", "regional-template-source"});
  EXPECT_EQ(deleted_ids(result.found), std::vector<std::string>{"unused"});
}

// A region whose templates cannot be listed may hold one built from any snapshot: unjudged.
TEST_F(GcpDeleteRulesTest, SnapshotWhoseTemplatesCannotAllBeListedIsUnjudged) {
  get("/compute/v1/projects/proj-1/global/snapshots",
      R"({"items":[{"name":"old","creationTimestamp":"2023-06-01T00:00:00.000-07:00","status":"READY"}]})");
  get("/compute/v1/projects/proj-1/aggregated/instanceTemplates",
      R"({"items":{"regions/us-east1":{"warning":{"code":"UNREACHABLE","message":"region unreachable"}}}})");
  const auto result = scanner().scan_snapshots();
  EXPECT_TRUE(result.found.empty());
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "old images");
}

// Cloud Storage: a bucket holds data while objects.list lists anything, noncurrent versions
// included (listed only with versions=true), while a multipart upload is in progress (listed by
// the XML API), and while another bucket's `logging.logBucket` sends it usage logs.
TEST_F(GcpDeleteRulesTest, BucketRuleAdvisesDeletingOnlyABucketThatHoldsNothing) {
  ProofRun proof("tests/core/providers/gcp/proof/gcp_storage_no_lifecycle.proof.md");
  get("/storage/v1/b", R"({"kind":"storage#buckets","items":[
    {"kind":"storage#bucket","name":"unused","location":"US","storageClass":"STANDARD","timeCreated":"2023-01-01T00:00:00.000Z"},
    {"kind":"storage#bucket","name":"soft-deleted","location":"US","softDeletePolicy":{"retentionDurationSeconds":"604800"}},
    {"kind":"storage#bucket","name":"notifying","location":"US"},
    {"kind":"storage#bucket","name":"new","location":"US","timeCreated":"2023-12-31T00:00:00.000Z"},
    {"kind":"storage#bucket","name":"live","location":"US"},
    {"kind":"storage#bucket","name":"noncurrent","location":"US","versioning":{"enabled":true}},
    {"kind":"storage#bucket","name":"uploading","location":"US"},
    {"kind":"storage#bucket","name":"log-target","location":"US"},
    {"kind":"storage#bucket","name":"site","location":"US","logging":{"logBucket":"log-target","logObjectPrefix":"site"}}]})");
  bucket("unused", {});
  bucket("live", {"index.html"});
  bucket("noncurrent", {}, {"report.csv"});
  bucket("uploading", {}, {}, {"backup.tar"});
  bucket("log-target", {});
  bucket("site", {"index.html"});
  bucket("soft-deleted", {}, {}, {}, {"deleted-yesterday.csv"});
  bucket("notifying", {}, {}, {}, {}, {"uploads"});
  bucket("new", {});
  const auto result = scanner().scan_storage_buckets();
  proof.judge(result, {"unused", "live", "noncurrent", "soft-deleted", "uploading", "log-target", "notifying", "new"});
  EXPECT_TRUE(result.unjudged.empty());
  EXPECT_EQ(deleted_ids(result.found), std::vector<std::string>{"unused"});
}

}  // namespace
}  // namespace veydrin::gcp
