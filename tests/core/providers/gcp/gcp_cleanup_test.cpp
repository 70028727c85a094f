// Google Cloud's cleanup operations read the disk or address again at its Compute Engine address
// (disks.get, addresses.get) and judge it as its check does: one still unused is deleted, one put
// to use since the scan is left and sent no delete, one that answers 404 is left "no longer
// found" (gcp_fake.h names the descriptions the fake follows).
#include <gtest/gtest.h>

#include "core/providers/gcp/gcp_cleanups.h"
#include "tests/core/providers/gcp/gcp_fake.h"

namespace veydrin::gcp {
namespace {

class GcpCleanupTest : public GcpScannerTest {
 protected:
  // A resource at its address, or Google's 404 for one that is gone.
  void resource(const std::string& path, const std::string& body) { get("/compute/v1/projects/proj-1" + path, body); }
  void gone(const std::string& path) {
    get("/compute/v1/projects/proj-1" + path,
        R"({"error":{"code":404,"message":"The resource 'projects/proj-1)" + path +
            R"(' was not found","errors":[{"message":"not found","domain":"global","reason":"notFound"}]}})",
        404);
  }
  std::vector<std::string> deletes() {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.method == "DELETE") out.push_back(r.path);
    return out;
  }
};

constexpr const char* kDone = R"({"kind":"compute#operation","id":"1","name":"operation-1","status":"DONE"})";

TEST_F(GcpCleanupTest, ADiskOrAddressIsDeletedOnlyWhenItsFreshReadStillShowsItUnused) {
  const std::string zone = "/zones/us-east1-b/disks/";
  const std::string old = R"("creationTimestamp":"2023-06-01T00:00:00.000-07:00")";
  resource(zone + "quiet", R"({"kind":"compute#disk","name":"quiet","status":"READY",)" + old + "}");
  // Attached to an instance since the scan.
  resource(
      zone + "attached",
      R"({"kind":"compute#disk","name":"attached","status":"READY",)" + old +
          R"(,"users":["https://www.googleapis.com/compute/v1/projects/proj-1/zones/us-east1-b/instances/vm-1"]})");
  gone(zone + "gone");
  const std::string region = "/regions/us-central1/addresses/";
  resource(region + "free", R"({"kind":"compute#address","name":"free","status":"RESERVED",)" + old + "}");
  resource(
      region + "taken",
      R"({"kind":"compute#address","name":"taken","status":"IN_USE",)" + old +
          R"(,"users":["https://www.googleapis.com/compute/v1/projects/proj-1/regions/us-central1/forwardingRules/fr"]})");
  gone("/global/addresses/gone");
  server.on("DELETE", "*", FakeResponse::text(200, kDone, "application/json"));
  auto s = scanner();
  auto disk = [&](const char* name) {
    return kPersistentDiskCleanup.clean(s, {name, "GCP", "us-east1-b", "Persistent Disk", "", 0, "DELETE"});
  };
  auto address = [&](const char* name, const char* where) {
    return kExternalIpCleanup.clean(s, {name, "GCP", where, "External IP", "", 0, "DELETE"});
  };
  EXPECT_EQ(disk("attached").reason, "in use: attached to vm-1");
  EXPECT_EQ(disk("gone").reason, "no longer found");
  EXPECT_EQ(address("taken", "us-central1").reason, "in use: used by fr");
  EXPECT_EQ(address("gone", "global").reason, "no longer found");
  EXPECT_TRUE(deletes().empty());
  EXPECT_TRUE(disk("quiet").cleaned);
  EXPECT_TRUE(address("free", "us-central1").cleaned);
  EXPECT_EQ(deletes(), (std::vector<std::string>{"/compute/v1/projects/proj-1/zones/us-east1-b/disks/quiet",
                                                 "/compute/v1/projects/proj-1/regions/us-central1/addresses/free"}));
}

}  // namespace
}  // namespace veydrin::gcp
