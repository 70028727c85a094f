// EBS volume and snapshot checks of the AWS scanner.
#include <optional>
#include <set>

#include "core/net/timestamp.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {
namespace {

struct Volume {
  std::string id;
  std::string type;
  std::int32_t size = 0;
};

std::vector<Volume> describe_volumes(const Scanner& scanner, const std::string& status) {
  net::QueryParams params;
  add_ec2_filter(params, 1, "status", {status});
  std::vector<Volume> volumes;
  scanner.ec2.call_paged("DescribeVolumes", params, kEc2Paging, [&](const pugi::xml_node& answer) {
    for (auto item : answer.child("volumeSet").children("item")) {
      Volume v{item.child("volumeId").text().as_string(), "standard", 0};
      if (auto type = item.child("volumeType")) v.type = type.text().as_string();
      v.size = item.child("size").text().as_int(0);
      volumes.push_back(std::move(v));
    }
  });
  return volumes;
}

// Snapshots behind the account's registered images, disabled ones included: EC2 refuses to delete
// them (InvalidSnapshot.InUse) while the image exists.
std::set<std::string> snapshots_of_images(const Scanner& scanner) {
  std::set<std::string> backing;
  scanner.ec2.call_paged("DescribeImages", {{"Owner.1", "self"}, {"IncludeDisabled", "true"}}, kEc2Paging,
                         [&](const pugi::xml_node& answer) {
                           for (auto image : answer.child("imagesSet").children("item"))
                             for (auto mapping : image.child("blockDeviceMapping").children("item"))
                               if (auto id = net::child_text(mapping.child("ebs"), "snapshotId"))
                                 backing.insert(std::move(*id));
                         });
  return backing;
}

WastedResource finding(const Scanner& scanner, std::string id, const char* type, std::string details, double cost) {
  return {std::move(id), "AWS", scanner.region, type, std::move(details), cost, "DELETE"};
}

}  // namespace

std::vector<WastedResource> Scanner::scan_ebs_volumes() const {
  std::vector<WastedResource> out;
  for (const auto& v : describe_volumes(*this, "available")) {
    double cost = ebs_price_per_gb(v.type) * v.size;
    out.push_back(finding(*this, v.id, "EBS Volume", std::to_string(v.size) + " GB (" + v.type + ")", cost));
  }
  return out;
}

std::vector<WastedResource> Scanner::scan_snapshots(std::int64_t days) const {
  std::int64_t cutoff = window_start(days);
  net::QueryParams params{{"Owner.1", "self"}};
  std::vector<WastedResource> out;
  const std::set<std::string> backing = snapshots_of_images(*this);
  ec2.call_paged("DescribeSnapshots", params, kEc2Paging, [&](const pugi::xml_node& answer) {
    for (auto item : answer.child("snapshotSet").children("item")) {
      auto start =
          item.child("startTime") ? net::parse_rfc3339(item.child("startTime").text().as_string()) : std::nullopt;
      if (!start || *start >= cutoff) continue;
      if (backing.contains(item.child("snapshotId").text().as_string())) continue;
      std::int32_t size = item.child("volumeSize").text().as_int(0);
      out.push_back(finding(*this, item.child("snapshotId").text().as_string(), "EBS Snapshot",
                            "Old Snapshot (" + std::to_string(size) + " GB)", size * 0.05));
    }
  });
  return out;
}

CheckResult Scanner::scan_underutilized_ebs() const {
  window_start(scan_policy.lookback_days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& v : describe_volumes(*this, "in-use")) {
    auto reads = read_metric("AWS/EBS", "VolumeReadOps", "VolumeId", v.id, out.unjudged);
    auto writes = read_metric("AWS/EBS", "VolumeWriteOps", "VolumeId", v.id, out.unjudged);
    if (!reads || !writes) continue;
    if (*writes < 100.0 && *reads < 100.0)
      out.found.push_back(finding(*this, v.id, "Underutilized EBS",
                                  "Low IOPS (Attached but Idle, " + std::to_string(v.size) + "GB)", v.size * 0.08));
  }
  return out;
}

}  // namespace veydrin::aws
