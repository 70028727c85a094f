// EBS volumes: those attached to nothing (status "available"), and attached ones whose reads and
// writes both stayed below 100 a day. The cleanup deletes one volume.
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

struct Volume {
  std::string id;
  std::string type;
  std::int32_t size = 0;
  VolumeUse use = VolumeUse::unknown;
};

std::vector<Volume> describe_volumes(const Scanner& scanner, const std::string& status) {
  net::QueryParams params;
  add_ec2_filter(params, 1, "status", {status});
  std::vector<Volume> volumes;
  scanner.ec2.list_all("DescribeVolumes", params, kEc2Paging, "volumeSet", "item", [&](const pugi::xml_node& item) {
    Volume v{item.child("volumeId").text().as_string(), "standard", 0, volume_use(item)};
    if (auto type = item.child("volumeType")) v.type = type.text().as_string();
    v.size = item.child("size").text().as_int(0);
    volumes.push_back(std::move(v));
  });
  return volumes;
}

WastedResource finding(const Scanner& scanner, std::string id, std::string_view type, std::string details,
                       double cost) {
  return {std::move(id), "AWS", scanner.region, std::string(type), std::move(details), cost, "DELETE"};
}

bool text_is(const pugi::xml_node& node, const char* name, std::string_view value) {
  return std::string_view(node.child(name).text().as_string()) == value;
}

}  // namespace

VolumeUse volume_use(const pugi::xml_node& volume) {
  if (!volume.child("status")) return VolumeUse::unknown;
  if (text_is(volume.child("operator"), "managed", "true")) return VolumeUse::other;
  bool attached = false;
  for (auto attachment : volume.child("attachmentSet").children("item")) {
    // Attached to a resource an AWS service owns rather than to one of the account's instances.
    if (attachment.child("associatedResource") || attachment.child("instanceOwningService")) return VolumeUse::other;
    if (text_is(attachment, "status", "detached")) continue;
    if (!text_is(attachment, "status", "attached")) return VolumeUse::other;  // attaching, detaching, busy
    attached = true;
  }
  if (text_is(volume, "status", "available")) return attached ? VolumeUse::other : VolumeUse::unattached;
  if (text_is(volume, "status", "in-use") && attached) return VolumeUse::attached;
  return VolumeUse::other;  // creating, deleting, deleted, error
}

void delete_volume(const Scanner& scanner, const std::string& volume_id) {
  scanner.ec2.call("DeleteVolume", {{"VolumeId", volume_id}});
}

CheckResult scan_ebs_volumes(const Scanner& scanner) {
  CheckResult out;
  for (const auto& v : describe_volumes(scanner, "available")) {
    if (v.use == VolumeUse::unknown) add_unjudged(out.unjudged, v.id, "status", "the answer gives none");
    if (v.use != VolumeUse::unattached) continue;
    double cost = ebs_price_per_gb(v.type) * v.size;
    out.found.push_back(
        finding(scanner, v.id, kEbsVolume.resource_type, std::to_string(v.size) + " GB (" + v.type + ")", cost));
  }
  return out;
}

CheckResult scan_underutilized_ebs(const Scanner& scanner) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  scanner.window_start(days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& v : describe_volumes(scanner, "in-use")) {
    if (v.use == VolumeUse::unknown) add_unjudged(out.unjudged, v.id, "status", "the answer gives none");
    if (v.use != VolumeUse::attached) continue;
    auto reads =
        scanner.read_metric({"AWS/EBS", "VolumeReadOps", {{"VolumeId", v.id}}, days}, Statistic::maximum, out.unjudged);
    auto writes = scanner.read_metric({"AWS/EBS", "VolumeWriteOps", {{"VolumeId", v.id}}, days}, Statistic::maximum,
                                      out.unjudged);
    if (!reads || !writes) continue;
    if (*writes < 100.0 && *reads < 100.0)
      out.found.push_back(finding(scanner, v.id, "Underutilized EBS",
                                  "Low IOPS (Attached but Idle, " + std::to_string(v.size) + "GB)", v.size * 0.08));
  }
  return out;
}

}  // namespace veydrin::aws
