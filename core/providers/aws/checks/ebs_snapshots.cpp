// EBS snapshots: own completed snapshots whose start lies further back than the window, unless a
// registered image stands on them, they are restored from the archive for a while, or a lifecycle
// policy or a backup keeps them. The cleanup deletes one snapshot.
#include <algorithm>
#include <iterator>
#include <set>

#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

// Snapshots behind the account's registered images, disabled ones included: EC2 refuses to delete
// them (InvalidSnapshot.InUse) while the image exists.
std::set<std::string> snapshots_of_images(const Scanner& scanner) {
  std::set<std::string> backing;
  scanner.ec2.list_all("DescribeImages", {{"Owner.1", "self"}, {"IncludeDisabled", "true"}}, kEc2Paging, "imagesSet",
                       "item", [&](const pugi::xml_node& image) {
                         for (auto mapping : image.child("blockDeviceMapping").children("item"))
                           if (auto id = net::child_text(mapping.child("ebs"), "snapshotId"))
                             backing.insert(std::move(*id));
                       });
  return backing;
}

// The tags Data Lifecycle Manager and AWS Backup write on what they make.
constexpr std::string_view kScheduleTags[] = {"aws:dlm:lifecycle-policy-id", "aws:backup:source-resource"};

}  // namespace

bool kept_by_a_schedule(const pugi::xml_node& resource) {
  for (auto tag : resource.child("tagSet").children("item")) {
    const std::string_view key = tag.child("key").text().as_string();
    if (std::find(std::begin(kScheduleTags), std::end(kScheduleTags), key) != std::end(kScheduleTags)) return true;
  }
  return false;
}

void delete_snapshot(const Scanner& scanner, const std::string& snapshot_id) {
  scanner.ec2.call("DeleteSnapshot", {{"SnapshotId", snapshot_id}});
}

CheckResult scan_snapshots(const Scanner& scanner, std::int64_t days) {
  const std::int64_t cutoff = scanner.window_start(days);
  const std::int64_t now = scanner.now_seconds();
  CheckResult out;
  const std::set<std::string> backing = snapshots_of_images(scanner);
  scanner.ec2.list_all(
      "DescribeSnapshots", {{"Owner.1", "self"}}, kEc2Paging, "snapshotSet", "item", [&](const pugi::xml_node& item) {
        auto start =
            item.child("startTime") ? net::parse_rfc3339(item.child("startTime").text().as_string()) : std::nullopt;
        if (!start || *start >= cutoff) return;
        std::string id = item.child("snapshotId").text().as_string();
        if (backing.contains(id) || kept_by_a_schedule(item)) return;
        auto state = net::child_text(item, "status");
        if (!state) {
          add_unjudged(out.unjudged, id, "status", "the answer gives none");
          return;
        }
        // Only a completed snapshot is settled: one still being taken, or being recovered, is
        // left alone.
        if (*state != "completed") return;
        // An archived snapshot restored for a while is being used until it returns to the archive.
        if (auto restored = net::child_text(item, "restoreExpiryTime")) {
          auto until = net::parse_rfc3339(*restored);
          if (!until || *until > now) return;
        }
        std::int32_t size = item.child("volumeSize").text().as_int(0);
        out.found.push_back({std::move(id), "AWS", scanner.region, std::string(kEbsSnapshot.resource_type),
                             "Old Snapshot (" + std::to_string(size) + " GB)", size * 0.05, "DELETE"});
      });
  return out;
}

}  // namespace veydrin::aws
