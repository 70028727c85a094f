// EBS snapshots: own completed snapshots whose start lies further back than the window, unless a
// registered image, a launch template, a launch configuration or a fleet stands on them, they are
// locked, fast snapshot restore is on for them, they are restored from the archive for a while,
// or a lifecycle policy or a backup keeps them. The cleanup reads the snapshot and what names it
// again and deletes it only on the same advice.
#include <algorithm>
#include <iterator>

#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

// The tags Data Lifecycle Manager and AWS Backup write on what they make.
constexpr std::string_view kScheduleTags[] = {"aws:dlm:lifecycle-policy-id", "aws:backup:source-resource"};

// Snapshots behind the account's registered images, disabled ones included: EC2 refuses to delete
// them (InvalidSnapshot.InUse) while the image exists.
void add_snapshots_of_images(const Scanner& scanner, std::set<std::string>& backing) {
  scanner.ec2.list_all("DescribeImages", {{"Owner.1", "self"}, {"IncludeDisabled", "true"}}, kEc2Paging, "imagesSet",
                       "item", [&](const pugi::xml_node& image) {
                         for (auto mapping : image.child("blockDeviceMapping").children("item"))
                           if (auto id = net::child_text(mapping.child("ebs"), "snapshotId"))
                             backing.insert(std::move(*id));
                       });
}

// Snapshots under a lock ("compliance", "governance" or in the cool-off before compliance): EC2
// refuses to delete them until the lock expires.
void add_locked(const Scanner& scanner, const net::QueryParams& params, std::set<std::string>& locked) {
  scanner.ec2.list_all("DescribeLockedSnapshots", params, kEc2Paging, "snapshotSet", "item",
                       [&](const pugi::xml_node& item) {
                         if (std::string_view(item.child("lockState").text().as_string()) != "expired")
                           locked.insert(item.child("snapshotId").text().as_string());
                       });
}

// Snapshots that fast snapshot restore is on for (or being turned on or off for) in some zone:
// someone restores volumes from them and pays by the hour for it.
void add_fast_restored(const Scanner& scanner, const net::QueryParams& params, std::set<std::string>& restored) {
  scanner.ec2.list_all("DescribeFastSnapshotRestores", params, kEc2Paging, "fastSnapshotRestoreSet", "item",
                       [&](const pugi::xml_node& item) {
                         if (std::string_view(item.child("state").text().as_string()) != "disabled")
                           restored.insert(item.child("snapshotId").text().as_string());
                       });
}

}  // namespace

bool kept_by_a_schedule(const pugi::xml_node& resource) {
  for (auto tag : resource.child("tagSet").children("item")) {
    const std::string_view key = tag.child("key").text().as_string();
    if (std::find(std::begin(kScheduleTags), std::end(kScheduleTags), key) != std::end(kScheduleTags)) return true;
  }
  return false;
}

SnapshotUse read_snapshot_use(const Scanner& scanner, const std::optional<std::string>& snapshot_id) {
  SnapshotUse use;
  add_snapshots_of_images(scanner, use.backing);
  use.backing.merge(read_launch_sources(scanner).snapshots);
  net::QueryParams locked_params;
  net::QueryParams restore_params;
  if (snapshot_id) {
    locked_params.emplace_back("SnapshotId.1", *snapshot_id);
    add_ec2_filter(restore_params, 1, "snapshot-id", {*snapshot_id});
  }
  add_locked(scanner, locked_params, use.locked);
  add_fast_restored(scanner, restore_params, use.fast_restored);
  return use;
}

Verdict judge_old_snapshot(const Scanner& scanner, const pugi::xml_node& item, std::int64_t days,
                           const SnapshotUse& use, std::vector<Unjudged>& unjudged) {
  const std::int64_t cutoff = scanner.window_start(days);
  const std::int64_t now = scanner.now_seconds();
  std::string id = item.child("snapshotId").text().as_string();
  auto start = item.child("startTime") ? net::parse_rfc3339(item.child("startTime").text().as_string()) : std::nullopt;
  if (!start || *start >= cutoff) return Verdict::none("taken within the last " + std::to_string(days) + " day(s)");
  if (use.backing.contains(id)) return Verdict::none("in use: an image, a launch template or a fleet stands on it");
  if (use.locked.contains(id)) return Verdict::none("protected: the snapshot is locked");
  if (use.fast_restored.contains(id)) return Verdict::none("in use: fast snapshot restore is on for it");
  if (kept_by_a_schedule(item)) return Verdict::none("kept by a lifecycle policy or a backup");
  auto state = net::child_text(item, "status");
  if (!state) {
    add_unjudged(unjudged, id, "status", "the answer gives none");
    return {};
  }
  // Only a completed snapshot is settled: one still being taken, or being recovered, is left alone.
  if (*state != "completed") return Verdict::none("not completed: its status is " + *state);
  // An archived snapshot restored for a while is being used until it returns to the archive.
  if (auto restored = net::child_text(item, "restoreExpiryTime")) {
    auto until = net::parse_rfc3339(*restored);
    if (!until || *until > now) return Verdict::none("in use: restored from the archive for a while");
  }
  std::int32_t size = item.child("volumeSize").text().as_int(0);
  WastedResource finding{std::move(id),
                         "AWS",
                         scanner.region,
                         std::string(kEbsSnapshot.resource_type),
                         "Old Snapshot (" + std::to_string(size) + " GB)",
                         size * 0.05,
                         "DELETE"};
  // The archive tier bills a snapshot for at least 90 days: deleting it sooner saves nothing.
  if (std::string_view(item.child("storageTier").text().as_string()) == "archive") {
    finding.action_type = "REVIEW";
    return Verdict::advise(std::move(finding), "billing term: an archived snapshot is billed for at least 90 days");
  }
  return Verdict::advise(std::move(finding));
}

void delete_snapshot(const Scanner& scanner, const std::string& snapshot_id) {
  scanner.ec2.call("DeleteSnapshot", {{"SnapshotId", snapshot_id}});
}

CleanupResult clean_snapshot(const Scanner& scanner, const WastedResource& finding) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  scanner.window_start(days);  // refuse an impossible window before any request
  const auto doc = describe_again(scanner.ec2, "DescribeSnapshots", {{"SnapshotId.1", finding.id}});
  if (!doc) return {false, std::string(kNoLongerFound)};
  pugi::xml_node snapshot = (*doc)->document_element().child("snapshotSet").child("item");
  if (!snapshot) return {false, std::string(kNoLongerFound)};
  std::vector<Unjudged> unjudged;
  const Verdict verdict = judge_old_snapshot(scanner, snapshot, days, read_snapshot_use(scanner, finding.id), unjudged);
  return clean_on_verdict(verdict, unjudged, [&] { delete_snapshot(scanner, finding.id); });
}

CheckResult scan_snapshots(const Scanner& scanner, std::int64_t days) {
  scanner.window_start(days);  // refuse an impossible window before any request
  const SnapshotUse use = read_snapshot_use(scanner, std::nullopt);
  CheckResult out;
  scanner.ec2.list_all("DescribeSnapshots", {{"Owner.1", "self"}}, kEc2Paging, "snapshotSet", "item",
                       [&](const pugi::xml_node& item) {
                         keep_finding(out, judge_old_snapshot(scanner, item, days, use, out.unjudged));
                       });
  return out;
}

}  // namespace veydrin::aws
