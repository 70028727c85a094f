// EBS snapshots: own snapshots whose start lies further back than the window, unless a registered
// image stands on them. The cleanup deletes one snapshot.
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

}  // namespace

void delete_snapshot(const Scanner& scanner, const std::string& snapshot_id) {
  scanner.ec2.call("DeleteSnapshot", {{"SnapshotId", snapshot_id}});
}

std::vector<WastedResource> scan_snapshots(const Scanner& scanner, std::int64_t days) {
  std::int64_t cutoff = scanner.window_start(days);
  std::vector<WastedResource> out;
  const std::set<std::string> backing = snapshots_of_images(scanner);
  scanner.ec2.list_all(
      "DescribeSnapshots", {{"Owner.1", "self"}}, kEc2Paging, "snapshotSet", "item", [&](const pugi::xml_node& item) {
        auto start =
            item.child("startTime") ? net::parse_rfc3339(item.child("startTime").text().as_string()) : std::nullopt;
        if (!start || *start >= cutoff) return;
        if (backing.contains(item.child("snapshotId").text().as_string())) return;
        std::int32_t size = item.child("volumeSize").text().as_int(0);
        out.push_back({item.child("snapshotId").text().as_string(), "AWS", scanner.region,
                       std::string(kEbsSnapshot.resource_type), "Old Snapshot (" + std::to_string(size) + " GB)",
                       size * 0.05, "DELETE"});
      });
  return out;
}

}  // namespace veydrin::aws
